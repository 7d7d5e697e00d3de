/*
 * Builds a report engine from its template, then gives it the connection and a query made from the
 * session's list query, which must be set before the call.
 */
#include "bench/bench_report_engine.h"

#include "output/print_list_report.h"
#include "output/report/report_engine.h"
#include "platform/paths.h"
#include "records/record_store.h"
#include "session/session.h"

std::shared_ptr<ReportEngine> listReportEngine()
{
    auto engine = std::make_shared<ReportEngine>();
    engine->loadTemplate(Paths::inProgramFolder(QStringLiteral("report/wjxx.grf")));
    engine->setDetailConnection(RecordStore::reportConnectionText());
    engine->setDetailQuery(listReportQuery(session().CurrentListQuery));
    engine->problems();
    return engine;
}
