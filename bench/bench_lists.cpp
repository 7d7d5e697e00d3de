// The main list on a large register. For each view and search mode: the engine's own
// count of the view's rows against the time from the start of a load until the cells
// of the first screen are read (what the user waits for before the list shows), and
// their ratio. Before that, how much memory the whole list takes once shown and read
// at its start, middle and end; after it, the main window's refresh after another
// window saved a document; on request, the list report and the grid export of the
// whole list.
//
//   build/bench/bench_lists [--server] [--documents N] [--hand-overs N] [--runs N]
//                           [--compare] [--output]
//   build/bench/bench_lists [--server] [documents] [hand-overs per document]
//
// 100,000 documents with 3 hand-overs each and the median of 3 runs unless told
// otherwise. --compare adds, for each view and mode, the engine stepping through every
// row of the view's whole statement against the load alone (slow on a large
// register); --output adds the list report and the grid export. With --server the
// register is a database on a private PostgreSQL server started for the run, and the
// engine's own times are the translated statements run through libpq alone.
#include "bench/bench_lists.h"

#include "bench/bench_register.h"
#include "bench/bench_setup.h"
#include "lists/list_count.h"
#include "lists/list_queries.h"
#include "platform/paths.h"
#include "records/engine.h"
#include "records/text/sql_text.h"
#include "session/session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

// The engine alone, on the file or through libpq.
// An engine's own statement run by the engine alone (on the server: through libpq).
double aloneSeconds(BenchRegister &reg, const QString &sql, int *rows, QString *first = nullptr)
{
    return reg.alone ? libpqSeconds(reg.alone, sql, rows, first) : translatedSeconds(reg.db, sql, rows, first);
}

double loadSeconds(ListBench &b, int view)
{
    QElapsedTimer t;
    t.start();
    loadView(b, view);
    return t.nsecsElapsed() / 1e9;
}

// One line of the table; returns first / count.
double printViewAndMode(ListBench &b, int view, int mode, bool compare)
{
    b.list.mode = ListSearch(mode);
    std::vector<double> count, first, engine, load, arrived;
    QString counted;
    int fullRows = 0;
    for (int run = 0; run < b.runs; ++run) {
        first.push_back(firstScreenSeconds(b, view));
        arrived.push_back(b.lastCountSeconds);
        // The view's rows counted by the engine, as the list counts them.
        count.push_back(aloneSeconds(b.reg, b.reg.db.engine()->listCount(b.list), nullptr, &counted));
        if (compare) {
            engine.push_back(aloneSeconds(b.reg, b.reg.db.engine()->listStatement(b.list), &fullRows));
            load.push_back(loadSeconds(b, view));
        }
    }
    const double c = median(count), f = median(first);
    const double a = median(arrived);
    std::printf("%-5d %-5d %9s %9.1f %9.1f %7.2f %10s", view, mode, qPrintable(counted), c * 1000, f * 1000, f / c,
                a < 0 ? "at once" : qPrintable(QString::number(a * 1000, 'f', 1)));
    if (compare)
        std::printf(" %11.1f %9.1f %7.2f", median(engine) * 1000, median(load) * 1000, median(load) / median(engine));
    const int shown = b.grid.grid()->rowCount();
    if (QString::number(shown) != counted)
        std::printf("   the grid has %d rows", shown);
    std::printf("\n");
    std::fflush(stdout);
    return f / c;
}

void printViews(ListBench &b, bool compare)
{
    std::printf("%-5s %-5s %9s %9s %9s %7s %10s", "view", "mode", "rows", "count ms", "first ms", "ratio", "counted ms");
    if (compare)
        std::printf(" %11s %9s %7s", "engine ms", "list ms", "ratio");
    std::printf("\n");
    b.list.direction = QStringLiteral("ASC");
    b.list.keyword = SqlText::escapeKeyword(QStringLiteral("通知"));
    double worst = 0;
    for (int view = 0; view < ListQueries::kViewCount; ++view)
        for (int mode = 0; mode < 4; ++mode)
            worst = std::max(worst, printViewAndMode(b, view, mode, compare));
    std::printf("worst first/count: %.2f (the first screen no longer waits for the count, which arrives apart)\n", worst);
    // A keyword no title holds, as when a clerk looks for a document not registered yet:
    // the whole register is searched and nothing found.
    b.list.keyword = SqlText::escapeKeyword(QStringLiteral("未曾登记的标题"));
    std::printf("a keyword found in no title:\n");
    printViewAndMode(b, 0, int(ListSearch::Keyword), compare);
}

// The list report's template, where the program looks for it.
bool placeReportTemplate()
{
    QDir().mkpath(Paths::inProgramFolder(QStringLiteral("report")));
    return QFile::copy(QStringLiteral(TEMPLATE_DIR "/wjxx.grf"), Paths::inProgramFolder(QStringLiteral("report/wjxx.grf")));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [onServer, documents, perDocument] = benchSize(argc, argv);

    BenchRegister reg;
    QElapsedTimer made;
    made.start();
    if (!reg.make(onServer, documents, perDocument))
        return 1;
    std::printf("register: %d documents, %lld hand-overs%s, made in %.1f s\n", documents,
                qlonglong(documents) * perDocument, onServer ? " (server)" : " (file)", made.elapsed() / 1000.0);
    std::fflush(stdout);

    Grid grid;
    grid.resize(1064, 376);
    grid.show();
    QApplication::processEvents();
    QLabel status;
    ListBench b{reg, grid, status,
                {QStringLiteral("登记号"), QStringLiteral("来文标题"), QStringLiteral("来文时间"),
                 QStringLiteral("2020年1月1日"), QStringLiteral("2022年6月30日")},
                {}, std::max(1, benchOption(argc, argv, "--runs", 3))};
    // The count arrives apart from the first screen, as in the main window.
    ListCount count(&grid, &status);
    b.count = &count;
    b.list.direction = QStringLiteral("ASC");
    printMemory(b);
    std::fflush(stdout);
    printViews(b, benchFlag(argc, argv, "--compare"));
    printRefreshAfterSave(b);
    if (benchFlag(argc, argv, "--output")) {
        if (!placeReportTemplate())
            std::printf("the list report's template could not be placed\n");
        printOutput(b);
    }
    return 0;
}
