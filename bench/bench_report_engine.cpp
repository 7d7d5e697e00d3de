/*
 * Builds a report engine by loading the template first, then setting the list's detail, and shares
 * its ownership with the caller.
 */
#include "bench/bench_report_engine.h"

#include "output/print_list_report.h"
#include "output/report/report_engine.h"
#include "platform/paths.h"

std::shared_ptr<ReportEngine> listReportEngine(const ListRequest &list)
{
    auto engine = std::make_shared<ReportEngine>();
    engine->loadTemplate(Paths::inProgramFolder(QStringLiteral("report/wjxx.grf")));
    setListReportDetail(*engine, list);
    engine->problems();
    return engine;
}
