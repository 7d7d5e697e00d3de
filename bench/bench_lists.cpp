// How long the main list takes to load each view on a large register, against the
// engine running the same statement on its own (stepping every row and reading every
// column). Prints one line per view and search mode with both times and their ratio.
//
//   build/bench/bench_lists [documents] [hand-overs per document]
//   build/bench/bench_lists --server [documents] [hand-overs per document]
//
// With --server the register is a database on a private PostgreSQL server started for
// the run, and the engine's own time is the translated statement run through libpq
// alone (PQexec, then every value of every row read).
#include "lists/list_loader.h"
#include "lists/list_queries.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "session/session.h"
#include "bench/bench_register.h"
#include "bench/bench_setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 3;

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
    Connection &db = reg.db;
    PGconn *alone = reg.alone;
    std::printf("register: %d documents, %d hand-overs, made in %.1f s\n", documents, documents * perDocument,
                made.elapsed() / 1000.0);
    std::printf("%-6s %-5s %9s %11s %11s %7s\n", "view", "mode", "rows", "engine ms", "list ms", "ratio");

    Grid grid;
    grid.resize(1064, 376);
    QLabel status;
    const ListLoader::Panel panel{QStringLiteral("登记号"), QStringLiteral("来文标题"), QStringLiteral("来文时间"),
                                  QStringLiteral("2020年1月1日"), QStringLiteral("2022年6月30日")};
    session().SortDirection = QStringLiteral("ASC");
    session().SearchKeyword = SqlText::escapeKeyword(QStringLiteral("通知"));
    double worst = 0;
    for (int view = 0; view < ListQueries::kViewCount; ++view)
        for (int mode : {0, 1, 2}) {
            session().SearchMode = ListSearch(mode);
            std::vector<double> engine, list;
            int rows = 0;
            for (int run = 0; run < kRuns; ++run) {
                ListLoader::load(view, panel, db, &grid, &status); // also computes the date bounds
                engine.push_back(alone ? libpqSeconds(alone, db.engine()->translate(session().CurrentListQuery), &rows)
                                       : engineSeconds(db, session().CurrentListQuery, &rows));
                QElapsedTimer t;
                t.start();
                ListLoader::load(view, panel, db, &grid, &status);
                list.push_back(t.nsecsElapsed() / 1e9);
            }
            const double e = median(engine), l = median(list);
            worst = std::max(worst, l / e);
            std::printf("%-6d %-5d %9d %11.1f %11.1f %7.2f\n", view, mode, rows, e * 1000, l * 1000, l / e);
        }
    std::printf("worst ratio: %.2f (target: 3)\n", worst);
    return 0;
}
