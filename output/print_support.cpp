/*
 * Holds the steps print commands share, from loading a template to handing over the pages. A
 * caller gets an engine from engineWithTemplate(), fills it, calls reportProblems() and then
 * deliver(). Document fields and the sheet title are read over a connection opened for that one
 * call.
 */
#include "output/print_support.h"

#include "output/report/report_engine.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tables/documents.h"
#include "tables/report_info.h"

namespace Printing {

// Shared ownership lets a caller keep the engine beyond its own call, as the list report does in
// the session.
std::shared_ptr<ReportEngine> engineWithTemplate(const QString &file)
{
    auto engine = std::make_shared<ReportEngine>();
    engine->loadTemplate(Paths::inProgramFolder(QStringLiteral("report/") + file));
    return engine;
}

bool readDocument(const QString &number, DocumentRow *row)
{
    // Turned away before a connection is opened for it.
    if (number.isEmpty()) {
        services().inform(QStringLiteral("当前没有数据被选择，请先选择数据！"));
        return false;
    }
    Connection db;
    Recordset rs;
    RecordStore::connect(db);
    rs.bind(&db);
    // On failure the user has already been told and the row is left untouched, so the caller only
    // has to stop.
    if (!Documents::find(rs, number)) {
        services().inform(QStringLiteral("登记号为“%1”的文件已不存在（可能已被删除），无法打印。").arg(number));
        return false;
    }
    row->arrived = rs.date("来文时间");
    row->issued = rs.date("发文时间");
    row->unit = rs.text("来文单位");
    row->reference = rs.text("来文字号");
    row->title = rs.text("来文标题");
    row->secrecy = rs.text("秘级");
    row->urgency = rs.text("缓急程度");
    row->pages = rs.integer("来文页数");
    row->summary = rs.text("来文摘要");
    row->opinion = rs.text("拟办意见");
    rs.close();
    return true;
}

QString sheetTitle()
{
    Connection db;
    Recordset rs;
    RecordStore::connect(db);
    rs.bind(&db);
    return ReportInfo::sheetTitle(rs);
}

void reportProblems(ReportEngine &engine)
{
    const QStringList problems = engine.problems();
    if (!problems.isEmpty())
        services().inform(QStringLiteral("打印时发现以下问题：\n") + problems.join(QLatin1Char('\n')));
}

// Preview takes precedence: with it set, nothing is sent to the printer here and `quiet` has no
// effect.
void deliver(ReportEngine &engine, bool preview, bool quiet)
{
    if (!engine.hasTemplate())
        return; // the missing template has been reported; there is nothing to show
    if (preview) {
        services().preview(engine);
        return;
    }
    switch (services().printDirect(engine)) {
    case PrintJob::Outcome::Printed:
        break;
    case PrintJob::Outcome::NoPrinter:
        if (!quiet)
            services().inform(QStringLiteral("没有找到可用的打印机，无法打印。请先安装打印机并设为默认打印机。"));
        break;
    // Told even when `quiet` is set, which silences only the lack of a printer.
    case PrintJob::Outcome::Failed:
        services().inform(QStringLiteral("打印失败：“%1”没有送到打印机，请检查打印机。").arg(engine.jobName()));
        break;
    }
}

} // namespace Printing
