/*
 * Reads and writes one title in the first row of 报表信息. `write` hands Logged::change two lambdas
 * that share `was`: the first stores the new title and notes the old one, the second builds the
 * log row from both.
 */
#include "tables/report_info.h"

#include "records/recordset.h"

namespace ReportInfo {

namespace {
const QString kQuery = QStringLiteral("select * from 报表信息");
}

Sheet read(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(kQuery);
    const QString title = rs.recordCount() > 0 ? rs.text("处理笺标题") : QString();
    rs.close();
    return {title};
}

bool write(Connection &db, const Sheet &sheet, Logged::Within within)
{
    // Stays empty when the table had no row, so the log then shows a change from an empty title.
    QString was;
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(kQuery);
        if (rs.recordCount() == 0) {
            rs.addNew();
        } else {
            rs.moveFirst();
            was = rs.text("处理笺标题");
        }
        rs.setText("处理笺标题", sheet.title);
        const bool ok = rs.update();
        rs.close();
        return ok;
    };
    const auto entry = [&] {
        return AuditLog::Entry{AuditLog::Kind::SheetTitle, QStringLiteral("报表信息"),
                               AuditLog::differences({{QStringLiteral("处理笺标题"), was}},
                                                     {{QStringLiteral("处理笺标题"), sheet.title}})};
    };
    return Logged::change(db, write, entry, within);
}

} // namespace ReportInfo
