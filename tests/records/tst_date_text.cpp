// Dates as text: shown, read back, bound in statements and stored, in every time zone.
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/text/date_text.h"
#include "records/text/jet_dialect.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/sql_text.h"
#include "records/file/sqlcipher_engine.h"
#include "records/text/text_rules.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/records/records_support.h"
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace RecordsTests;

// Checks the DateText conversions between a QDateTime and its texts: the long Chinese form, the
// display form, the bound of a filter and the stored form. Qt Test runs a slot once for each row
// added by the slot of the same name ending in _data, so inputs and expected texts sit in the
// tables and the slots hold only the comparisons. The last test joins the pieces: in a given time
// zone it takes one date through text, storage, a translated filter and a recordset on a database.
class DateTextTest : public QObject {
    Q_OBJECT

private slots:
    void dateToText_data();
    void dateToText();
    void dateShownEmpty_data();
    void dateShownEmpty();
    void dateFromTextNoDate_data();
    void dateFromTextNoDate();
    void dateBoundText_data();
    void dateBoundText();
    void dateStorage_data();
    void dateStorage();
    void skippedLocalHours_data();
    void skippedLocalHours();
};

// The text stops at the last part that is not zero but keeps the parts before it: 9:00:03 gives
// 9时0分3秒, 14:00:00 gives 14时, and midnight gives the bare day.
void DateTextTest::dateToText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << dt(2024, 3, 7) << "2024年3月7日";
    QTest::newRow("minutes") << dt(2024, 3, 7, 9, 5) << "2024年3月7日9时5分";
    QTest::newRow("hour only") << dt(2024, 3, 7, 14) << "2024年3月7日14时";
    QTest::newRow("seconds") << dt(2024, 3, 7, 9, 5, 3) << "2024年3月7日9时5分3秒";
    QTest::newRow("seconds, zero minutes") << dt(2024, 3, 7, 9, 0, 3) << "2024年3月7日9时0分3秒";
    QTest::newRow("seconds after midnight") << dt(2024, 3, 7, 0, 0, 3) << "2024年3月7日0时0分3秒";
    QTest::newRow("two-digit parts") << dt(2024, 12, 31, 23, 59, 59) << "2024年12月31日23时59分59秒";
    // The empty date is a real value in the year 100, so toText writes it out and fromText reads
    // it back; toDisplayText gives an empty string for it.
    QTest::newRow("empty date") << DateText::emptyDate() << "100年1月1日";
}

void DateTextTest::dateToText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(DateText::toText(value), text);
    // Our own form reads back to the same date and time.
    QCOMPARE(DateText::fromText(text), value);
}

void DateTextTest::dateShownEmpty_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("display");
    QTest::newRow("empty date") << DateText::emptyDate() << "";
    QTest::newRow("null date") << DateText::nullDate() << "";
    QTest::newRow("stored null") << DateText::fromStorage(QString()) << "";
    // Dates of 1899 and before count as empty in this table: 30 December 1899 shows nothing, 1
    // January 1900 is shown in full.
    QTest::newRow("stored 1899") << DateText::fromStorage("1899-12-30 00:00:00") << "";
    QTest::newRow("empty text read back") << DateText::fromText(QString()) << "";
    QTest::newRow("first day shown") << dt(1900, 1, 1) << "1900年1月1日";
    QTest::newRow("ordinary day") << dt(2024, 3, 7, 9, 5) << "2024年3月7日9时5分";
}

void DateTextTest::dateShownEmpty()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, display);
    QCOMPARE(DateText::toDisplayText(value), display);
    // showsEmpty must agree with toDisplayText for the same value, or a caller asking one and
    // printing the other would contradict itself.
    QCOMPARE(DateText::showsEmpty(value), display.isEmpty());
}

// Reading is all or nothing: "2024年3月7日下午" begins with a complete date and still gives the empty
// date, and 30 February is not moved on into March. Bad text and empty text give the same result,
// so a caller cannot tell them apart by it.
void DateTextTest::dateFromTextNoDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("30 February") << "2024年2月30日";
    QTest::newRow("month 13") << "2024年13月1日";
    QTest::newRow("hour 25") << "2024年3月7日25时";
    QTest::newRow("trailing text") << "2024年3月7日下午";
    QTest::newRow("day missing") << "2024年3月";
}

void DateTextTest::dateFromTextNoDate()
{
    QFETCH(QString, text);
    QCOMPARE(DateText::fromText(text), DateText::emptyDate());
}

void DateTextTest::dateBoundText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("bound");
    QTest::newRow("no leading zeros") << dt(2024, 3, 7) << "2024-3-7";
    // A bound names a day, so 9:05:03 is lost here; JetDialect reads such a text between hashes as
    // midnight of that day.
    QTest::newRow("time dropped") << dt(2024, 3, 7, 9, 5, 3) << "2024-3-7";
    QTest::newRow("two-digit parts") << dt(2024, 12, 31) << "2024-12-31";
}

void DateTextTest::dateBoundText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, bound);
    QCOMPARE(DateText::boundText(value), bound);
}

// Stored texts have a fixed width, with the year padded to four digits, so comparing them as text
// gives the order of the dates: "0100-01-01" sorts before "2024-03-07".
void DateTextTest::dateStorage_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("date") << dt(2024, 3, 7) << "2024-03-07 00:00:00";
    QTest::newRow("date and time") << dt(2024, 3, 7, 9, 5, 3) << "2024-03-07 09:05:03";
    QTest::newRow("empty date") << DateText::emptyDate() << "0100-01-01 00:00:00";
}

void DateTextTest::dateStorage()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, stored);
    QCOMPARE(DateText::toStorage(value), stored);
    QCOMPARE(DateText::fromStorage(stored), value);
}

void DateTextTest::skippedLocalHours_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("numeric");
    QTest::addColumn<QString>("stored");
    // Hours the clocks of Shanghai (1940, 1988) and Sao Paulo (2018) skipped, the hour
    // Sao Paulo had twice (2019), and an ordinary day, in each zone.
    const QList<QStringList> cases = {
        {"1940年6月1日", "1940-6-1", "1940-06-01 00:00:00"},
        {"1988年4月17日2时30分", "1988-4-17 2:30", "1988-04-17 02:30:00"},
        {"2018年11月4日", "2018-11-4", "2018-11-04 00:00:00"},
        {"2019年2月16日23时30分", "2019-2-16 23:30", "2019-02-16 23:30:00"},
        {"2024年3月7日9时5分3秒", "2024-3-7 9:05:03", "2024-03-07 09:05:03"},
    };
    // Three zones with five cases give fifteen rows. UTC skips no hour, so its rows show the
    // expected result without any clock change.
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/Sao_Paulo"})
        for (const QStringList &c : cases)
            QTest::addRow("%s %s", zone, qPrintable(c[1])) << QByteArray(zone) << c[0] << c[1] << c[2];
}

void DateTextTest::skippedLocalHours()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, numeric);
    QFETCH(QString, stored);
    // Declared before the first date is made and kept to the end of the function, so the
    // conversions below run with the zone in place.
    const InTimeZone inZone(zone);
    // The date text both ways.
    const QDateTime value = DateText::fromText(text);
    // If the value went through local time, 2:30 on 17 April 1988 could come back as another hour
    // in Shanghai; the stored text must keep the hour as written.
    QCOMPARE(DateText::toStorage(value), stored);
    QCOMPARE(DateText::toStorage(DateText::fromText(numeric)), stored);
    QCOMPARE(DateText::toText(DateText::fromStorage(stored)), text);
    QCOMPARE(DateText::displayFromStorage(stored), text);
    // The date literal of a filter.
    QCOMPARE(JetDialect::translate("#" + numeric + "#"), "'" + stored + "'");

    // Written and read through a recordset; a range of that one minute finds that row only.
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "D1", {{"来文时间", value}}));
    // A second document far from the tested dates, so the range query at the end has a row to
    // leave out.
    QVERIFY(addDocument(s.db, "D2", {{"来文时间", dt(2000, 1, 1)}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 来文时间 from 收文登记表 where 登记号='D1'")));
    QCOMPARE(DateText::toText(rs.date(0)), text);
    rs.setDate(0, rs.date(0), false); // written back unchanged
    QVERIFY(rs.update());
    // Read by a new query, so the comparison sees what update wrote and not the value held by the
    // recordset.
    QCOMPARE(readColumn(s.db, "select 来文时间 from 收文登记表 where 登记号='D1'", 0), QStringList{text});
    // Both bounds are the same literal, so the row is found only if its stored text equals the
    // translated literal exactly; a shift of one hour in either would leave the list empty.
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 where 来文时间>=#" + numeric + "# AND 来文时间<=#" + numeric +
                                  "#",
                        0),
             QStringList{"D1"});
}

QTEST_GUILESS_MAIN(DateTextTest)
#include "tst_date_text.moc"
