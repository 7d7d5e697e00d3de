// What the log of changes costs: 保存 of an edited document (信息修改) with its row of
// the log, against the same write as it was stored before the log (the row alone, no
// transaction of its own, no log row); and the chain check of a log of a million rows.
// Prints the median times in milliseconds and their ratio.
//
//   build/bench/bench_audit [--server] [--documents N] [--hand-overs N] [--log-rows N]
#include "bench/bench_setup.h"
#include "records/audit_log.h"
#include "records/recordset.h"
#include "tables/documents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The edit window's write as it was before the log: open the row, write, store.
bool saveWithoutLog(Connection &db, const QString &number, const QString &note)
{
    Recordset row;
    row.bind(&db);
    row.open(Documents::rowQuery(number));
    row.setText("来文摘要", note);
    const bool stored = row.update();
    row.close();
    return stored;
}

bool saveWithLog(Connection &db, const QString &number, const QString &note)
{
    Document d;
    d.set(QStringLiteral("来文摘要"), note);
    return bool(Documents::update(db, number, d));
}

// Fills the log with `rows` chained rows in one transaction (as a register of years
// of work holds them).
bool fillLog(Connection &db, qint64 rows)
{
    if (!db.begin())
        return false;
    for (qint64 i = 0; i < rows; ++i)
        if (!AuditLog::append(*db.engine(), {AuditLog::Kind::Edit, QStringLiteral("2026%1").arg(i % 99999, 5, 10, QLatin1Char('0')),
                                             {{QStringLiteral("来文摘要"), QStringLiteral("旧"), QStringLiteral("新")}}})) {
            db.rollback();
            return false;
        }
    return db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 logRows = benchOption(argc, argv, "--log-rows", 1000000);
    const BenchSize size = benchSize(argc, argv);
    BenchRegister reg;
    if (!reg.make(size.onServer, size.documents, size.perDocument))
        return 1;
    // Any stored document will do: the first of the generated ones.
    QString document;
    {
        Recordset rs;
        rs.bind(&reg.db);
        rs.open(QStringLiteral("select 登记号 from 收文登记表"));
        document = rs.recordCount() > 0 ? rs.text("登记号") : QString();
        rs.close();
    }
    if (document.isEmpty())
        return 1;
    if (!saveWithoutLog(reg.db, document, QStringLiteral("试")) || !saveWithLog(reg.db, document, QStringLiteral("试"))) {
        std::fprintf(stderr, "a save was refused: %s\n", qPrintable(reg.db.lastError()));
        return 1;
    }
    constexpr int kRuns = 200;
    std::vector<double> without, with;
    for (int run = 0; run < kRuns; ++run) {
        const QString note = QStringLiteral("第%1次").arg(run);
        without.push_back(milliseconds([&] { saveWithoutLog(reg.db, document, note + QStringLiteral("甲")); }));
        with.push_back(milliseconds([&] { saveWithLog(reg.db, document, note + QStringLiteral("乙")); }));
    }
    const double a = median(without), b = median(with);
    std::printf("%s, %d documents: save without the log %.3f ms, with the log %.3f ms (%.2fx), median of %d\n",
                size.onServer ? "server" : "file", size.documents, a, b, a > 0 ? b / a : 0, kRuns);

    double filled = milliseconds([&] {
        if (!fillLog(reg.db, logRows))
            std::fprintf(stderr, "the log could not be filled\n");
    });
    AuditLog::Verdict v;
    const double checked = milliseconds([&] { v = AuditLog::check(*reg.db.engine()); });
    std::printf("chain check of %lld rows: %.0f ms (%s; filling them took %.0f ms)\n", static_cast<long long>(v.rows),
                checked, qPrintable(AuditLog::verdictText(v)), filled);
    return v.found == AuditChain::Check::Break::None ? 0 : 1;
}
