// The log's chain of hashes: a whole chain passes, and each way of changing a stored
// log afterwards is found at the right row.
#include "records/audit_chain.h"

#include <QtTest>
#include <functional>

using AuditChain::Check;
using AuditChain::Row;

namespace {

// Five rows as the log writes them; row numbers skip once, as a server's do after a
// change that was rolled back.
QVector<Row> chain()
{
    const QVector<QStringList> values = {
        {QStringLiteral("2027-01-05 09:00:00"), QStringLiteral("admin"), QStringLiteral("登录"), QString()},
        {QStringLiteral("2027-01-05 09:01:10"), QStringLiteral("admin"), QStringLiteral("登记"), QStringLiteral("2027-0001")},
        {QStringLiteral("2027-01-05 09:03:00"), QStringLiteral("admin"), QStringLiteral("信息修改"),
         QStringLiteral("[{\"列\":\"来文标题\",\"旧\":\"通知\",\"新\":\"紧急通知\"}]")},
        {QStringLiteral("2027-01-05 09:05:00"), QStringLiteral("张三"), QStringLiteral("传阅"), QString::fromLatin1("")},
        {QStringLiteral("2027-01-05 09:07:00"), QStringLiteral("张三"), QStringLiteral("删除"), QStringLiteral("2027-0001")},
    };
    QVector<Row> rows;
    QByteArray previous = AuditChain::firstLink();
    qint64 number = 1;
    for (const QStringList &v : values) {
        const QByteArray hash = AuditChain::hashOf(number, v, previous);
        rows.push_back({number, v, previous, hash});
        previous = hash;
        number += number == 2 ? 2 : 1;
    }
    return rows;
}

Check checked(const QVector<Row> &rows)
{
    Check c;
    for (const Row &r : rows)
        if (!c.add(r))
            break;
    return c;
}

} // namespace

class TestAuditChain : public QObject {
    Q_OBJECT
private slots:
    void wholeChainPasses();
    void hashIsTheStoredFormat();
    void tamperingIsFoundAtItsRow_data();
    void tamperingIsFoundAtItsRow();
};

void TestAuditChain::wholeChainPasses()
{
    const QVector<Row> rows = chain();
    const Check c = checked(rows);
    QCOMPARE(c.found(), Check::Break::None);
    QCOMPARE(c.rowsRead(), qint64(rows.size()));
    QCOMPARE(c.last(), rows.last().hash);
    QCOMPARE(checked({}).last(), AuditChain::firstLink());
}

// Stored logs rely on the hash's form: the number, each value with its byte length
// ("-" for a null), the link, each closed by ';'. Worked out apart, with Python's
// hashlib over b"1:1;6:登记;-:;0:;64:000…;".
void TestAuditChain::hashIsTheStoredFormat()
{
    QCOMPARE(AuditChain::hashOf(1, {QStringLiteral("登记"), QString(), QString::fromLatin1("")},
                                AuditChain::firstLink()),
             QByteArray("16d3f8d9cbe0af4b03ae299cbe833cb195d1c52099e60e10683ca53cb3670492"));
}

using Tamper = std::function<void(QVector<Row> &)>;
Q_DECLARE_METATYPE(Tamper)

void TestAuditChain::tamperingIsFoundAtItsRow_data()
{
    QTest::addColumn<Tamper>("tamper");
    QTest::addColumn<Check::Break>("found");
    QTest::addColumn<qint64>("atRow");
    QTest::newRow("a value changed") << Tamper([](QVector<Row> &r) { r[2].values[2] = QStringLiteral("拟办"); })
                                     << Check::Break::Changed << qint64(4);
    QTest::newRow("an empty value made null") << Tamper([](QVector<Row> &r) { r[3].values[3] = QString(); })
                                              << Check::Break::Changed << qint64(5);
    QTest::newRow("text moved into the next value") << Tamper([](QVector<Row> &r) {
        r[1].values[0].chop(1);
        r[1].values[1].prepend(QLatin1Char('0'));
    }) << Check::Break::Changed << qint64(2);
    QTest::newRow("a row's number changed") << Tamper([](QVector<Row> &r) { r[4].number = 7; })
                                            << Check::Break::Changed << qint64(7);
    QTest::newRow("a row taken out") << Tamper([](QVector<Row> &r) { r.remove(1); }) << Check::Break::Unlinked
                                     << qint64(4);
    QTest::newRow("two rows swapped") << Tamper([](QVector<Row> &r) { std::swap(r[3], r[4]); })
                                      << Check::Break::Unlinked << qint64(6);
    // A forger who changes a row and gives it the hash of its new values.
    QTest::newRow("a row changed and hashed again") << Tamper([](QVector<Row> &r) {
        r[1].values[3] = QStringLiteral("2027-0002");
        r[1].hash = AuditChain::hashOf(r[1].number, r[1].values, r[1].previous);
    }) << Check::Break::Unlinked << qint64(4);
    QTest::newRow("the first row linked elsewhere") << Tamper([](QVector<Row> &r) {
        r[0].previous = QByteArray(64, 'f');
        r[0].hash = AuditChain::hashOf(r[0].number, r[0].values, r[0].previous);
    }) << Check::Break::Unlinked << qint64(1);
}

void TestAuditChain::tamperingIsFoundAtItsRow()
{
    QFETCH(Tamper, tamper);
    QFETCH(Check::Break, found);
    QFETCH(qint64, atRow);
    QVector<Row> rows = chain();
    tamper(rows);
    const Check c = checked(rows);
    QCOMPARE(c.found(), found);
    QCOMPARE(c.firstBroken(), atRow);
}

QTEST_GUILESS_MAIN(TestAuditChain)
#include "tst_audit_chain.moc"
