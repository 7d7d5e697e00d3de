// The keyword search on a large register. For keywords of two and four characters,
// found and not found: the engine's count of the search through the keyword pairs (an
// indexed lookup), the first screen of the search as the engine reads it now, and the
// same first screen read with the LIKE alone, as before the pairs; then the size the
// pairs take and the time to compute them (the file).
//
//   build/bench/bench_keyword [--server] [--documents N] [--runs N] [--plans]
//
// --plans prints the engine's plan of each first screen.
// 100,000 documents and the median of 5 runs unless told otherwise; no hand-overs.
#include "bench/bench_register.h"
#include "bench/bench_setup.h"
#include "records/engine.h"
#include "records/list_request.h"
#include "records/schema/keyword_pairs.h"
#include "records/text/sql_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kScreenRows = 100; // the rows the main list reads for its first screen

double aloneSeconds(BenchRegister &reg, const QString &sql, int *rows = nullptr, QString *first = nullptr)
{
    return reg.alone ? libpqSeconds(reg.alone, sql, rows, first) : translatedSeconds(reg.db, sql, rows, first);
}

ListRequest search(int view, const QString &keyword)
{
    ListRequest list;
    list.view = view;
    list.mode = ListSearch::Keyword;
    list.sortColumn = QStringLiteral("登记号");
    list.direction = QStringLiteral("DESC");
    list.keywordColumn = QStringLiteral("来文标题");
    list.keyword = SqlText::escapeKeyword(keyword);
    return list;
}

double medianOf(int runs, const std::function<double()> &once)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(once());
    return median(t);
}

// The engine's plan of a statement, one line a step (--plans).
void printPlan(BenchRegister &reg, const QString &sql)
{
    const QString explain = reg.alone ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    auto st = reg.db.engine()->prepare(explain + sql);
    while (st && st->step())
        std::printf("     %s\n", qPrintable(st->value(st->columnCount() - 1).toString()));
}

bool plans = false;

void printSearch(BenchRegister &reg, int view, const QString &keyword, int runs)
{
    records::Engine *e = reg.db.engine();
    const ListRequest list = search(view, keyword);
    QString counted;
    const double count = medianOf(runs, [&] { return aloneSeconds(reg, e->listCount(list), nullptr, &counted); });
    int shown = 0;
    const double first = medianOf(runs, [&] {
        QElapsedTimer t;
        t.start();
        const QString sql = e->listWindow(list, 0, kScreenRows, counted.toInt());
        return t.nsecsElapsed() / 1e9 + aloneSeconds(reg, sql, &shown);
    });
    int before = 0;
    const QString likeAlone = e->translate(ListStatements::accessText(list)) + QStringLiteral(" LIMIT %1").arg(kScreenRows);
    const double like = medianOf(runs, [&] { return aloneSeconds(reg, likeAlone, &before); });
    std::printf("%-4d %-10s %9s %9.2f %9.2f %7.2f %10.2f %7.1f%s\n", view, qPrintable(keyword), qPrintable(counted),
                count * 1000, first * 1000, first / count, like * 1000, like / first,
                shown == before ? "" : "   rows differ from the LIKE's");
    if (plans)
        printPlan(reg, e->listWindow(list, 0, kScreenRows, counted.toInt()));
    std::fflush(stdout);
}

qint64 firstNumber(BenchRegister &reg, const QString &sql)
{
    QString value;
    aloneSeconds(reg, sql, nullptr, &value);
    return value.toLongLong();
}

// The pages of the file's pairs (its tables and their index), or the server's table
// with its index, against the whole register.
void printSizes(BenchRegister &reg)
{
    const QString pairs = KeywordPairs::pairTable();
    if (reg.alone) {
        const qint64 own = firstNumber(reg, QStringLiteral("SELECT sum(pg_relation_size(indexrelid)) FROM pg_index "
                                                          "WHERE indexrelid::regclass::text LIKE '%词对%'"));
        const qint64 all = firstNumber(reg, QStringLiteral("SELECT pg_database_size(current_database())"));
        std::printf("pairs' indexes: %.1f MB of a database of %.1f MB\n", own / 1e6, all / 1e6);
        return;
    }
    // The pages the pairs free when their table goes (the last measure of a run).
    const qint64 page = firstNumber(reg, QStringLiteral("PRAGMA page_size"));
    const qint64 pages = firstNumber(reg, QStringLiteral("PRAGMA page_count"));
    const qint64 rows = firstNumber(reg, QStringLiteral("SELECT count(*) FROM %1").arg(pairs));
    reg.db.engine()->run(QStringLiteral("DROP TABLE %1").arg(pairs));
    const qint64 freed = firstNumber(reg, QStringLiteral("PRAGMA freelist_count"));
    std::printf("pairs: %lld rows, %.1f MB of a file of %.1f MB (%.1f MB without them)\n", rows, freed * page / 1e6,
                pages * page / 1e6, (pages - freed) * page / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchSize size = benchSize(argc, argv);
    const int runs = std::max(1, benchOption(argc, argv, "--runs", 5));
    plans = benchFlag(argc, argv, "--plans");
    BenchRegister reg;
    QElapsedTimer made;
    made.start();
    if (!reg.make(size.onServer, size.documents, 0))
        return 1;
    std::printf("register: %d documents%s, made in %.1f s\n", size.documents, size.onServer ? " (server)" : " (file)",
                made.elapsed() / 1000.0);
    if (!size.onServer) {
        QElapsedTimer computed;
        computed.start();
        const bool done = reg.db.engine()->computeOrderKeys({});
        std::printf("order keys and pairs computed in %.1f s%s\n", computed.elapsed() / 1000.0, done ? "" : " (not all)");
    }
    std::printf("%-4s %-10s %9s %9s %9s %7s %10s %7s\n", "view", "keyword", "rows", "count ms", "first ms", "ratio",
                "LIKE ms", "gain");
    for (int view : {int(ListView::AllDocuments), int(ListView::NewlyRegistered)})
        for (const QString &keyword : {QStringLiteral("通知"), QStringLiteral("防汛抗旱"), QStringLiteral("雪莲"),
                                       QStringLiteral("未曾登记"), QStringLiteral("汛")})
            printSearch(reg, view, keyword, runs);
    printSizes(reg);
    return 0;
}
