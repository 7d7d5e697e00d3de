// The counts of the overdue list and of the statistics on a small register, on the
// engine the tests run on (the file, or the server in the _server run): each case
// with its expected rows.
#include "records/connection.h"
#include "records/record_store.h"
#include "tables/overdue.h"
#include "tables/statistics.h"
#include "tests/statistics/statistics_fixture.h"
#include "tests/support/test_support.h"

#include <QtTest>

using namespace StatisticsFixture;
using Statistics::Grouping;

namespace {

struct Register {
    ProgramFolder folder;
    Connection db;
    Register()
    {
        RecordStore::connect(db);
        write(db);
    }
};

QStringList overdueRows(const QVector<Overdue::HandOut> &list)
{
    QStringList rows;
    for (const Overdue::HandOut &h : list)
        rows << QStringLiteral("%1 %2 %3 %4").arg(h.document, h.reader).arg(h.daysOut).arg(h.state);
    return rows;
}

QStringList groupRows(const Statistics::Table &t)
{
    QStringList rows;
    for (const Statistics::Group &g : t.groups)
        rows << (t.hasStillOut() ? QStringLiteral("%1 %2/%3").arg(g.label).arg(g.count).arg(g.stillOut)
                                 : QStringLiteral("%1 %2").arg(g.label).arg(g.count));
    return rows;
}

const Statistics::Period kYear{QDate(2026, 1, 1), QDate(2026, 12, 31)};

} // namespace

class StatisticsTablesTest : public QObject {
    Q_OBJECT
private slots:
    void overdue_data();
    void overdue();
    void counts_data();
    void counts();
    void topTwentyUnitsAndTheRest();
    void averages();
    void daysAsTyped_data();
    void daysAsTyped();
};

void StatisticsTablesTest::overdue_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("rows");
    // Out exactly the threshold is not overdue; one day more is. A returned hand-over
    // and one on a deleted document never are; a 返回时间 never written is still out.
    QTest::newRow("three days") << 3 << QStringList{"202600003 王五 11 已存档", "202600001 李四 4 传阅中"};
    QTest::newRow("four days") << 4 << QStringList{"202600003 王五 11 已存档"};
    QTest::newRow("no days") << 0
                             << QStringList{"202600003 王五 11 已存档", "202600001 李四 4 传阅中", "202600001 张三 3 传阅中"};
    QTest::newRow("eleven days") << 11 << QStringList{};
}

void StatisticsTablesTest::overdue()
{
    QFETCH(int, days);
    QFETCH(QStringList, rows);
    Register reg;
    QCOMPARE(overdueRows(Overdue::list(reg.db, kToday, days)), rows);
    QCOMPARE(Overdue::count(reg.db, kToday, days).value_or(-1), rows.size());
}

void StatisticsTablesTest::counts_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint64>("total");
    const QDate jan(2026, 1, 1), dec(2026, 12, 31);
    QTest::newRow("months, some without documents")
        << int(Grouping::Month) << QDate(2026, 9, 15) << dec
        << QStringList{"2026年9月 0", "2026年10月 2", "2026年11月 0", "2026年12月 2"} << qint64(4);
    QTest::newRow("a period ending before the last document")
        << int(Grouping::Month) << QDate(2026, 10, 5) << QDate(2026, 12, 30)
        << QStringList{"2026年10月 2", "2026年11月 0", "2026年12月 1"} << qint64(3);
    // Names are compared as the register compares text, byte for byte: full-width
    // letters make another unit. Ties go by the register's text order.
    QTest::newRow("units in two letter widths")
        << int(Grouping::SenderUnit) << jan << dec
        << QStringList{"北京市ABC局 2", "（未填写） 1", "北京市ＡＢＣ局 1"} << qint64(4);
    QTest::newRow("states, known ones first")
        << int(Grouping::State) << jan << dec << QStringList{"传阅中 2", "已存档 1", "（未填写） 1"} << qint64(4);
    QTest::newRow("sources") << int(Grouping::Source) << jan << dec << QStringList{"机要送达 3", "传真 1"} << qint64(4);
    QTest::newRow("secrecy") << int(Grouping::Secrecy) << jan << dec << QStringList{"明电 3", "秘密 1"} << qint64(4);
    // Hand-overs of the period's documents only: the one on the deleted document and
    // its reader are not there.
    QTest::newRow("readers") << int(Grouping::Reader) << jan << dec
                             << QStringList{"李四 2/1", "张三 2/1", "王五 1/1"} << qint64(5);
    const QDate emptyFrom(2025, 3, 1), emptyTo(2025, 4, 30);
    QTest::newRow("empty period, by month")
        << int(Grouping::Month) << emptyFrom << emptyTo << QStringList{"2025年3月 0", "2025年4月 0"} << qint64(0);
    QTest::newRow("empty period, by unit") << int(Grouping::SenderUnit) << emptyFrom << emptyTo << QStringList{} << qint64(0);
    QTest::newRow("empty period, by reader") << int(Grouping::Reader) << emptyFrom << emptyTo << QStringList{} << qint64(0);
}

void StatisticsTablesTest::counts()
{
    QFETCH(int, grouping);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    QFETCH(qint64, total);
    Register reg;
    const Statistics::Table t = Statistics::count(reg.db, Grouping(grouping), {from, to});
    QCOMPARE(groupRows(t), rows);
    QCOMPARE(t.total, total);
}

// Twenty-three units: the twenty with the most documents (ties by text order), and
// one row for the other three.
void StatisticsTablesTest::topTwentyUnitsAndTheRest()
{
    Register reg;
    int n = 0;
    const auto doc = [&](const QString &unit) {
        add(reg.db, Doc{QStringLiteral("2024%1").arg(++n, 5, 10, QLatin1Char('0')), "2024-03-03", unit, "新登记", "领取", "明电"});
    };
    doc(QStringLiteral("甲局"));
    for (char c = 'A'; c <= 'V'; ++c)
        doc(QStringLiteral("单位") + QLatin1Char(c));
    doc(QStringLiteral("甲局"));
    const Statistics::Table t = Statistics::count(reg.db, Grouping::SenderUnit, {QDate(2024, 1, 1), QDate(2024, 12, 31)});
    QStringList expected{"甲局 2"};
    for (char c = 'A'; c <= 'S'; ++c)
        expected << QStringLiteral("单位%1 1").arg(QLatin1Char(c));
    expected << "其他单位（3个） 3";
    QCOMPARE(groupRows(t), expected);
    QCOMPARE(t.total, qint64(24));
}

// Calendar days across a month's and a year's end (and February).
void StatisticsTablesTest::averages()
{
    Register reg;
    const Statistics::Average archive = Statistics::daysToArchive(reg.db, kYear);
    QCOMPARE(archive.counted, qint64(1));
    QCOMPARE(archive.days, 90.0);
    const Statistics::Average back = Statistics::daysToReturn(reg.db, kYear);
    QCOMPARE(back.counted, qint64(2));
    QCOMPARE(back.days, 2.5);
    const Statistics::Average none = Statistics::daysToReturn(reg.db, {QDate(2025, 1, 1), QDate(2025, 2, 1)});
    QCOMPARE(none.counted, qint64(0));
}

void StatisticsTablesTest::daysAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days"); // -1: refused
    QTest::newRow("plain") << "7" << 7;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("full-width") << "１２" << 12;
    QTest::newRow("blanks around") << " 5 " << 5;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("negative") << "-2" << -1;
    QTest::newRow("fraction") << "2.5" << -1;
    QTest::newRow("words") << "三天" << -1;
    QTest::newRow("too many") << "36501" << -1;
}

void StatisticsTablesTest::daysAsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    int read = -1;
    const bool ok = Overdue::parseDays(text, &read);
    QCOMPARE(ok, days >= 0);
    if (ok)
        QCOMPARE(read, days);
}

QTEST_GUILESS_MAIN(StatisticsTablesTest)
#include "tst_statistics_tables.moc"
