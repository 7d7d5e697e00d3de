// The main list read in pages on a large register: for each view, search mode and sort
// column, the count of the view's rows, the first page (LIMIT 200) and pages further on,
// timed on the engine alone, with what the engine's plan says: whether it sorts the
// whole view ("sort") or reads the rows in order from an index, and the indexes used.
//
//   build/bench/bench_list_pages [--server] [documents] [hand-overs per document] [sort column]
//
// A sort column given limits the run to it (a large register's text sorts are slow).
// Every plan goes to standard error. With VELMORA_BENCH_BEFORE=1 the register lacks the
// lists' indexes and every term is ordered in code page 936 order, as before them.
#include "bench/bench_register.h"
#include "bench/bench_setup.h"
#include "lists/list_queries.h"
#include "records/schema/table_description.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "records/text/sql_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

bool before() { return qgetenv("VELMORA_BENCH_BEFORE") == "1"; }

// Steps every row of a translated statement, reading every value; seconds, or -1 when
// the engine refused it.
double seconds(records::Engine *e, const QString &sql, QStringList *rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto st = e->prepare(sql);
    if (!st)
        return -1;
    while (st->step()) {
        QStringList values;
        for (int c = 0; c < st->columnCount(); ++c)
            values << st->value(c).toString();
        if (rows)
            *rows << values.join(QLatin1Char(' '));
    }
    return t.nsecsElapsed() / 1e9;
}

QString planOf(records::Engine *e, bool server, const QString &sql)
{
    QStringList lines;
    seconds(e, (server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, &lines);
    return lines.join(QLatin1Char('\n'));
}

// "sort" when the plan sorts the whole view; "ties" when it reads the view in order
// from an index and sorts only rows alike in the index's key (by their row identity, or
// by the whole text after its first characters); else "index".
QString orderOf(const QString &plan, bool server)
{
    const bool sorts = server ? plan.contains(QRegularExpression(QStringLiteral("(^|\\n)[ >-]*Sort  \\(")))
                              : plan.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY"));
    const bool ties = server ? plan.contains(QStringLiteral("Incremental Sort"))
                             : plan.contains(QStringLiteral("RIGHT PART OF ORDER BY"));
    return sorts ? QStringLiteral("sort") : ties ? QStringLiteral("ties") : QStringLiteral("index");
}

QString indexesIn(const QString &plan)
{
    QStringList names;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("(?:INDEX|Index (?:Only )?Scan (?:Backward )?using|Bitmap Index Scan on) (\\S+)"))
            .globalMatch(plan);
    while (it.hasNext())
        names << it.next().captured(1);
    names.removeDuplicates();
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(','));
}

// True when pages of the statement (200 rows at several offsets, read as the list reads
// them) hold the rows the whole statement has there, rows alike in the sort column
// included.
bool pagesAgree(records::Engine *e, const ListRequest &list)
{
    QStringList all;
    seconds(e, e->listStatement(list), &all);
    for (int offset : {0, 200, 400, 5000, 10000, int(all.size()) - 200}) {
        QStringList page;
        seconds(e, e->listWindow(list, std::max(offset, 0), 200, int(all.size())), &page);
        if (page != all.mid(std::max(offset, 0), 200))
            return false;
    }
    return !all.isEmpty();
}

// The register as it was before the lists' indexes: only the register numbers' own
// indexes (the documents' unique one, the hand-overs by document, the numbers beyond
// ASCII) are left.
bool dropListIndexes(records::Engine *e)
{
    const QStringList kept = {QStringLiteral("收文登记表_登记号"), QStringLiteral("传阅登记表_登记号"),
                              QStringLiteral("收文登记表_登记号_非ASCII")};
    for (const TableLayout::Index &i : TableLayout::indexes())
        if (!kept.contains(i.name))
            e->run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(i.name));
    return true;
}

// The search panel of every run: keyword 通知 in 来文标题, 来文时间 from 2020 to mid-2022.
ListQueries::Inputs searchInputs()
{
    ListQueries::Inputs in;
    in.keywordColumn = QStringLiteral("来文标题");
    in.keyword = SqlText::escapeKeyword(QStringLiteral("通知"));
    in.dateColumn = QStringLiteral("来文时间");
    in.rangeStart = QStringLiteral("2020-01-01");
    in.rangeEnd = QStringLiteral("2022-06-30");
    return in;
}

// The statement of a window of the list as the list reads it, told the list's size `n`;
// before the lists' plans, the list's text translated with the sort term in
// parentheses (every term in code page 936 order) and a plain window.
QString windowOfList(records::Engine *e, const ListQueries::Inputs &in, int first, int count, int n)
{
    if (!before())
        return e->listWindow(in, first, count, n);
    QString access = ListQueries::text(in);
    const int order = access.lastIndexOf(QStringLiteral(" ORDER BY ")) + 10;
    const int end = access.lastIndexOf(QLatin1Char(' '));
    access.insert(end, QLatin1Char(')')).insert(order, QLatin1Char('('));
    return e->windowOfTranslated(e->translate(access), first, count);
}

// The count of the list, as the list counts it (before: its text's, translated).
QString countOfList(records::Engine *e, const ListQueries::Inputs &in)
{
    if (!before())
        return e->listCount(in);
    const QString access = ListQueries::text(in);
    return e->translate(QStringLiteral("select count(*) from (") +
                        access.left(access.lastIndexOf(QStringLiteral(" ORDER BY "))) + QStringLiteral(") as q"));
}

// One line: the view's count, its first page and two further pages, and the plan.
void timeList(records::Engine *e, bool server, int documents, const ListQueries::Inputs &in)
{
    const QString sort = in.sortColumn;
    const QString count = countOfList(e, in);
    QStringList rows;
    const double c = seconds(e, count, &rows);
    // The windows as the list reads them, told the list's size.
    const int n = rows.value(0).toInt();
    const double page = seconds(e, windowOfList(e, in, 0, 200, n));
    const double far = seconds(e, windowOfList(e, in, 50000, 200, n));
    const double half = seconds(e, windowOfList(e, in, documents / 2, 200, n));
    const QString plan = planOf(e, server, windowOfList(e, in, 0, 200, n));
    std::fprintf(stderr, "== view %d mode %d %s %s\n%s\n-- count:\n%s\n", in.view, int(in.mode), qPrintable(sort),
                 qPrintable(in.direction), qPrintable(plan), qPrintable(planOf(e, server, count)));
    std::printf("%-4d %-4d %-8s %-4s %8s %8.1f %8.1f %8.1f %9.1f  %-6s %s\n", in.view, int(in.mode), qPrintable(sort),
                qPrintable(in.direction), qPrintable(rows.value(0)), c * 1000, page * 1000, far * 1000, half * 1000,
                qPrintable(orderOf(plan, server)), qPrintable(indexesIn(plan)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchSize size = benchSize(argc, argv);
    BenchRegister reg;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    if (!reg.make(size.onServer, size.documents, size.perDocument))
        return 1;
    records::Engine *e = reg.db.engine();
    if (before())
        dropListIndexes(e);
    std::printf("register: %d documents, %d hand-overs, made in %.1f s%s\n", size.documents,
                size.documents * size.perDocument, (QDateTime::currentMSecsSinceEpoch() - started) / 1000.0,
                before() ? " (without the lists' indexes)" : "");
    if (!size.onServer) {
        // A new register's documents are all due for their order keys: computed once,
        // at the first list that reads through them.
        ListQueries::Inputs whole = searchInputs();
        whole.view = ListQueries::AllDocuments;
        whole.sortColumn = QStringLiteral("来文单位");
        whole.direction = QStringLiteral("ASC");
        QElapsedTimer keys;
        keys.start();
        seconds(e, e->listWindow(whole, 0, 200, size.documents));
        std::printf("order keys of %d documents computed in %.1f s\n", size.documents, keys.nsecsElapsed() / 1e9);
    }
    std::printf("%-4s %-4s %-8s %-4s %8s %8s %8s %8s %9s  %-6s %s\n", "view", "mode", "sort", "dir", "rows",
                "count ms", "page ms", "50k ms", "half ms", "order", "indexes (page)");
    QStringList sorts = {QStringLiteral("登记号"), QStringLiteral("来文时间"), QStringLiteral("存档时间"),
                         QStringLiteral("来文单位"), QStringLiteral("来文标题")};
    const int sortArgument = size.onServer ? 4 : 3;
    if (argc > sortArgument)
        sorts = QStringList{QString::fromLocal8Bit(argv[sortArgument])};
    ListQueries::Inputs in = searchInputs();
    for (int view = 0; view < ListQueries::kViewCount; ++view)
        for (int mode = 0; mode < 4; ++mode)
            for (const QString &sort : sorts)
                for (const QString &dir : {QStringLiteral("ASC"), QStringLiteral("DESC")}) {
                    if (dir == QLatin1String("DESC") && mode != 0)
                        continue;
                    in.view = view;
                    in.mode = ListSearch(mode);
                    in.sortColumn = sort;
                    in.direction = dir;
                    timeList(e, size.onServer, size.documents, in);
                }
    in.mode = ListSearch::None;
    in.direction = QStringLiteral("ASC");
    for (int view : {ListQueries::NewlyRegistered, ListQueries::InCirculation})
        for (const QString &sort : sorts) {
            in.view = view;
            in.sortColumn = sort;
            std::printf("view %d sorted by %s: pages agree with the whole list: %s\n", view, qPrintable(sort),
                        pagesAgree(e, in) ? "yes" : "NO");
        }
    if (before()) {
        // The register as an older version left it gets the indexes at its next open.
        Connection later;
        const qint64 opening = QDateTime::currentMSecsSinceEpoch();
        const bool opened = RecordStore::connect(later);
        std::printf("the older register opened%s, its indexes made, in %.1f s\n", opened ? "" : " NOT",
                    (QDateTime::currentMSecsSinceEpoch() - opening) / 1000.0);
    }
    return 0;
}
