// How long the dialect translation takes on long statements: an ORDER BY of many terms
// and many nested subqueries each with its own ORDER BY. Doubling the size should
// about double the time.
//
//   build/bench/bench_dialect [terms]
#include "records/text/jet_dialect.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double milliseconds(const QString &sql)
{
    double best = 1e300;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        const QString out = JetDialect::translate(sql);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (out.isEmpty())
            std::printf("empty translation\n");
    }
    return best;
}

QString manyTerms(int n)
{
    QString sql = QStringLiteral("select a from t ORDER BY c0");
    for (int i = 1; i < n; ++i)
        sql += QStringLiteral(", c%1 DESC").arg(i);
    return sql;
}

QString nested(int n)
{
    QString sql;
    for (int i = 0; i < n; ++i)
        sql += QStringLiteral("(select x from t ORDER BY ");
    sql += QStringLiteral("y");
    for (int i = 0; i < n; ++i)
        sql += QStringLiteral(")");
    return QStringLiteral("select ") + sql + QStringLiteral(" from u ORDER BY #2024-3-7#");
}

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    for (int size : {n / 2, n}) {
        std::printf("ORDER BY with %6d terms      %9.2f ms\n", size, milliseconds(manyTerms(size)));
        std::printf("%6d nested ORDER BY lists    %9.2f ms\n", size, milliseconds(nested(size)));
    }
    return 0;
}
