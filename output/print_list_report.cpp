/*
 * Turns the request behind a shown list into a previewed report. One adjusted request yields both
 * the query text and the rows, so the two agree.
 */
#include "output/print_list_report.h"

#include "lists/list_queries.h"
#include "lists/text_rows.h"
#include "output/print_support.h"
#include "output/report/report_engine.h"
#include "records/record_store.h"
#include "session/session.h"

ListRequest listReportRequest(const ListRequest &list)
{
    ListRequest report = list;
    report.withRegistrar = !ListView::joinsLatestHandOver(list.view);
    return report;
}

QString listReportQuery(const ListRequest &list)
{
    return ListQueries::namesAreOffered(list) ? ListQueries::text(listReportRequest(list)) : QString();
}

void setListReportDetail(ReportEngine &engine, const ListRequest &list)
{
    engine.setDetailConnection(RecordStore::reportConnectionText());
    engine.setDetailQuery(listReportQuery(list));
    // Reads back the query set just above, so the order matters: an empty one means the list names
    // a column not offered, and no rows are built.
    if (engine.templ().detail.present && !engine.detailQuery().isEmpty())
        engine.setDetailRows(listFieldRows(listReportRequest(list)));
}

void PrintListReport(const ListRequest &list)
{
    const auto kept = Printing::engineWithTemplate(QStringLiteral("wjxx.grf"));
    // The session shares ownership, so the engine can outlive this call.
    session().ListReportEngine = kept;
    ReportEngine &engine = *kept;
    engine.setJobName(QStringLiteral("文件列表"));
    setListReportDetail(engine, list);
    Printing::reportProblems(engine);
    Printing::deliver(engine, true, false);
}
