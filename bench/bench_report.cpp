// How fast the list report of a large register shows its first page in the preview,
// against loading the same list into the main grid, and how much memory the preview
// adds. Also prints the time to lay out every page (what printing or a PDF of the
// whole list needs before the first sheet leaves).
//
//   build/bench/bench_report [--documents N] [--hand-overs N]
//   build/bench/bench_report [documents] [hand-overs per document]
#include "bench/bench_memory.h"
#include "bench/bench_args.h"
#include "bench/bench_register.h"
#include "bench/bench_report_engine.h"
#include "lists/list_loader.h"
#include "lists/list_queries.h"
#include "output/report/report_engine.h"
#include "output/report/report_preview.h"
#include "platform/grid.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "session/session.h"
#include "tools/shipped_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kRuns = 3;

struct ReportRun {
    double firstPageMs = 0;
    double growthMb = 0;
    double allPagesMs = 0;
    int pages = 0;
};

// The steps of PrintListReport up to the preview showing its first page.
ReportRun previewFirstPage(const ListRequest &list)
{
    ReportRun run;
    malloc_trim(0); // what earlier runs freed goes back, so the growth is this run's own
    const double before = residentMb();
    QElapsedTimer t;
    t.start();
    auto engine = listReportEngine(list);
    {
        ReportPreview preview(*engine, QStringLiteral("文件列表"));
        run.firstPageMs = t.nsecsElapsed() / 1e6;
        run.growthMb = residentMb() - before;
    }
    t.restart();
    engine->document().paginate(-1);
    run.allPagesMs = t.nsecsElapsed() / 1e6;
    run.pages = engine->document().knownPages();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [onServer, documents, perDocument] = benchSizeOnFile(argc, argv);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("report"));
    QFile::copy(QStringLiteral(TEMPLATE_DIR "/wjxx.grf"), dir.path() + QStringLiteral("/report/wjxx.grf"));
    Paths::setProgramFolder(dir.path());
    RegisterLocation::use();
    Connection db;
    if (!ShippedDatabase::create(Paths::databaseFile(), Settings::databasePassword()) || !RecordStore::connect(db) ||
        !generate(db, documents, perDocument)) {
        std::fprintf(stderr, "could not generate the register\n");
        return 1;
    }
    std::printf("register: %d documents, %d hand-overs\n", documents, documents * perDocument);

    Grid grid;
    grid.resize(1064, 376);
    QLabel status;
    const ListLoader::Panel panel{QStringLiteral("登记号"), QStringLiteral("来文标题"), QStringLiteral("来文时间"),
                                  QStringLiteral("2020年1月1日"), QStringLiteral("2022年6月30日")};
    ListRequest list;
    list.direction = QStringLiteral("ASC");
    std::printf("%-5s %9s %9s %11s %9s %12s %7s\n", "view", "grid ms", "report ms", "ratio", "grow MB", "all pages ms",
                "pages");
    double worstRatio = 0, worstGrowth = 0;
    for (int view : {ListQueries::AllDocuments, ListQueries::InCirculation}) {
        std::vector<double> gridMs, firstMs, growth;
        ReportRun last;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            list.view = view;
            ListLoader::load(list, panel, db, &grid, &status);
            gridMs.push_back(t.nsecsElapsed() / 1e6);
            last = previewFirstPage(list);
            firstMs.push_back(last.firstPageMs);
            growth.push_back(last.growthMb);
        }
        const double g = median(gridMs), r = median(firstMs), m = *std::max_element(growth.begin(), growth.end());
        worstRatio = std::max(worstRatio, r / g);
        worstGrowth = std::max(worstGrowth, m);
        std::printf("%-5d %9.1f %9.1f %11.2f %9.1f %12.1f %7d\n", view, g, r, r / g, m, last.allPagesMs, last.pages);
    }
    std::printf("worst ratio: %.2f (target: 2), worst memory growth: %.1f MB (target: 100)\n", worstRatio, worstGrowth);
    return 0;
}
