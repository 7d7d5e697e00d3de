/*
 * Previews the current list as a report: it loads the template, hands the engine the connection
 * text and a widened copy of the list query, reports problems and then delivers the pages.
 */
#include "output/print_list_report.h"

#include "output/print_support.h"
#include "output/report/report_engine.h"
#include "records/record_store.h"
#include "session/session.h"

QString listReportQuery(const QString &listQuery)
{
    static const QString head = QStringLiteral("select 登记号");
    QString query = listQuery;
    const int at = query.indexOf(head); // case-sensitive, the first one only
    if (at >= 0)
        query.replace(at, head.size(), QStringLiteral("select 登记号,登记人"));
    return query;
}

void PrintListReport()
{
    const auto kept = Printing::engineWithTemplate(QStringLiteral("wjxx.grf"));
    // The session shares ownership, so the engine outlives this function.
    session().ListReportEngine = kept;
    ReportEngine &engine = *kept;
    engine.setJobName(QStringLiteral("文件列表"));
    engine.setDetailConnection(RecordStore::reportConnectionText());
    engine.setDetailQuery(listReportQuery(session().CurrentListQuery));
    // Comes before deliver(), which returns silently when there is no template.
    Printing::reportProblems(engine);
    Printing::deliver(engine, true, false);
}
