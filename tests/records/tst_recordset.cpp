// The recordset: reading, moving, adding, changing and removing rows as the windows do.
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

// Runs a Recordset against a real database and checks what it reads, stores and deletes. Every
// test builds its own Store, so each data row starts from the documents that test adds and no
// state passes between cases. The usual path is bind to a connection, open with SQL, move to a row
// or start one with addNew, set fields, then update or remove. Results are mostly checked through
// a second query after close, so that the stored rows are judged and not what the recordset still
// holds in memory.
class RecordsetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order. A slot ending in _data is not a test of its
    // own: it fills the table for the slot of the same name without the ending, which then runs
    // once for each row.
    void fieldNamesAndTypes_data();
    void fieldNamesAndTypes();
    void typedReads_data();
    void typedReads();
    void datesNeverWritten();
    void moves();
    void addNewStoresRows();
    void writeDate_data();
    void writeDate();
    void updateChangesOnlyThatRow_data();
    void updateChangesOnlyThatRow();
    void removeScopes_data();
    void removeScopes();
    void removeWhileAdding();
    void writeDateAsValue_data();
    void writeDateAsValue();
    void connectionClosedUnderRecordset();
    void addToLargeTable();
    void uniqueRegistrationNumber();
    void lastErrorNamesTheFailure();
};

// The lists of names and type codes run in select order, so a changed select list needs both lists
// changed. A column keeps its code whichever query returns it: 来文时间 gives 7 under its own name, as
// the alias 日期 and in the full table.
void RecordsetTest::fieldNamesAndTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("document columns")
        << "select 登记号,来文份数,来文时间,来文摘要,拟办意见,处理状态 from 收文登记表"
        << QStringList{"登记号", "来文份数", "来文时间", "来文摘要", "拟办意见", "处理状态"}
        << QList<int>{202, 3, 7, 203, 203, 202};
    QTest::newRow("aliases") << "select 来文份数 as 份数,来文页数 as 页数,来文时间 as 日期 from 收文登记表"
                             << QStringList{"份数", "页数", "日期"} << QList<int>{3, 3, 7};
    // A computed column has no table column behind it to take a type from, yet it must report 3,
    // the same code as the stored count 来文份数. The inner query refers to the outer row through the
    // alias A.
    QTest::newRow("count in the select list")
        << "select 登记号,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) as 传阅人数 from 收文登记表 as A"
        << QStringList{"登记号", "传阅人数"} << QList<int>{202, 3};
    QTest::newRow("every circulation column") << "select * from 传阅登记表" << kCirculationColumns
                                              << QList<int>{202, 202, 7, 202, 202, 7, 202, 3};
    QTest::newRow("every document column")
        << "select * from 收文登记表" << kDocumentColumns
        << QList<int>{202, 202, 7, 7, 202, 202, 202, 3, 3, 202, 202, 202, 203, 202, 202, 202, 203, 7, 202, 202, 202};
    QTest::newRow("accounts") << "select * from 用户信息表"
                              << QStringList{"用户编号", "用户名称", "用户密码", "所在单位", "所在部门"}
                              << QList<int>{3, 202, 202, 202, 202};
}

void RecordsetTest::fieldNamesAndTypes()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, types);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(sql));
    // Comparing the counts first also guards the loop: QCOMPARE leaves the test on a mismatch, so
    // names[i] can't run past the end of the expected list.
    QCOMPARE(rs.fieldCount(), names.size());
    QStringList gotNames;
    QList<int> gotTypes;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        gotNames << rs.fieldName(i);
        gotTypes << rs.fieldType(i);
        QCOMPARE(rs.fieldIndex(names[i]), i);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTypes, types);
    // An unknown name gives -1, which can't be mistaken for a column because 0 is the first valid
    // index.
    QCOMPARE(rs.fieldIndex(QStringLiteral("无此列")), -1);
}

// Each index is the position of the column in the select list of typedReads, so the two must
// change together. The number column fixes how text converts: "202400001" reads as 202400001,
// while a title, a date and a column never written all read as 0.
void RecordsetTest::typedReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::newRow("text") << "登记号" << 0 << "202400001" << qint64(202400001);
    QTest::newRow("whole number") << "来文份数" << 1 << "3" << qint64(3);
    // The value is stored under 来文页数 but looked up by the alias 页数, so the name must be resolved
    // against the result's columns and not the table's.
    QTest::newRow("alias") << "页数" << 2 << "12" << qint64(12);
    QTest::newRow("text with quote") << "来文标题" << 3 << "关于'引号'的通知" << qint64(0);
    QTest::newRow("several lines") << "来文摘要" << 4 << "第一行\n第二行" << qint64(0);
    QTest::newRow("date") << "来文时间" << 5 << "2024年3月7日" << qint64(0);
    QTest::newRow("never written") << "来文单位" << 6 << "" << qint64(0);
}

void RecordsetTest::typedReads()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001",
                        {{"来文份数", 3}, {"来文页数", 12}, {"来文标题", "关于'引号'的通知"},
                         {"来文摘要", "第一行\n第二行"}, {"来文时间", dt(2024, 3, 7)}}));
    // A second row with a different count in the same column. If the where clause were ignored,
    // the record count would be 2 and not 1.
    QVERIFY(addDocument(s.db, "202400002", {{"来文份数", 99}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 登记号,来文份数,来文页数 as 页数,来文标题,来文摘要,来文时间,来文单位 "
                                   "from 收文登记表 where 登记号='202400001'")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(name), text);
    QCOMPARE(rs.text(index), text);
    QCOMPARE(rs.bigInteger(name), number);
    QCOMPARE(rs.bigInteger(index), number);
    // The narrowing is harmless for these rows: the largest expected number, 202400001, is well
    // inside the 32-bit range.
    QCOMPARE(rs.integer(index), qint32(number));
    QCOMPARE(rs.real(index), double(number));
}

void RecordsetTest::datesNeverWritten()
{
    Store s;
    QVERIFY(s.connected);
    // One row holds all three cases: a real date in 来文时间, the empty date in 发文时间, and 存档时间 left
    // out of the insert altogether.
    QVERIFY(addDocument(s.db, "202400001", {{"来文时间", dt(2024, 3, 7)}, {"发文时间", DateText::emptyDate()}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 来文时间,发文时间,存档时间 from 收文登记表")));
    QCOMPARE(rs.date("来文时间"), dt(2024, 3, 7));
    // A date box left empty stores the empty date; a column never written reads as a
    // day before 1900. Both show as empty text.
    QCOMPARE(rs.date("发文时间"), DateText::emptyDate());
    QCOMPARE(DateText::toDisplayText(rs.date("发文时间")), QString());
    // Just the year is checked, so the test doesn't depend on which exact day an unwritten column
    // yields.
    QVERIFY(rs.date("存档时间").date().year() < 1900);
    QCOMPARE(DateText::toDisplayText(rs.date(2)), QString());
    QCOMPARE(rs.text("存档时间"), QString());
}

void RecordsetTest::moves()
{
    Store s;
    QVERIFY(s.connected);
    // Inserted out of order, so that A1 coming first proves the ORDER BY was applied and not the
    // order of insertion.
    for (const char *n : {"A3", "A1", "A2"})
        QVERIFY(addDocument(s.db, n));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表 ORDER BY 登记号 ASC")));
    QCOMPARE(rs.text(0), QStringLiteral("A1")); // the first row is current after open
    rs.moveNext();
    QCOMPARE(rs.text(0), QStringLiteral("A2"));
    rs.moveNext();
    QCOMPARE(rs.text(0), QStringLiteral("A3"));
    // Standing on the last row is not the end. atEnd turns true one step later, which lets a loop
    // of "while not at end, read, moveNext" handle A3 as well.
    QVERIFY(!rs.atEnd());
    rs.moveNext();
    QVERIFY(rs.atEnd());
    QCOMPARE(rs.text(0), QString());
    rs.moveNext(); // stays at the end
    QVERIFY(rs.atEnd());
    rs.moveFirst();
    QCOMPARE(rs.text(0), QStringLiteral("A1"));
    rs.moveLast();
    QCOMPARE(rs.text(0), QStringLiteral("A3"));
    QCOMPARE(rs.recordCount(), 3);

    // The same recordset is opened again without a close, and the new result must replace the old
    // three rows. With no rows the columns are still known, and every move must leave the
    // recordset at the end with empty text instead of failing.
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表 where 登记号='无'")));
    QCOMPARE(rs.recordCount(), 0);
    QCOMPARE(rs.fieldCount(), 1);
    rs.moveFirst();
    rs.moveLast();
    rs.moveNext();
    QVERIFY(rs.atEnd());
    QCOMPARE(rs.text(0), QString());
}

void RecordsetTest::addNewStoresRows()
{
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 传阅登记表")));
    // Several rows through one recordset, as a restore does.
    QList<qint64> order;
    for (const char *reader : {"张三", "李四"}) {
        rs.addNew();
        rs.setText("登记号", "202400001");
        rs.setText("阅文人员", QString::fromUtf8(reader));
        // The false keeps the time of day; 9:30 is expected again when the row is read back below.
        rs.setDate("传阅时间", dt(2024, 3, 7, 9, 30), false);
        QVERIFY(rs.update());
        // The stored row is current, with the number the database gave it.
        QCOMPARE(rs.text("阅文人员"), QString::fromUtf8(reader));
        // 记录顺序 is never set here. It has to be fetched after the insert, so that the caller can
        // tell which stored row it has just added.
        order << rs.bigInteger("记录顺序");
        QVERIFY(order.last() > 0);
    }
    // Rising numbers are what make ORDER BY 记录顺序 return the rows in the order they were added,
    // which the query below relies on.
    QVERIFY(order[1] > order[0]);
    rs.close();

    QVERIFY(rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='202400001' ORDER BY 记录顺序 ASC")));
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(rs.text("阅文人员"), QStringLiteral("张三"));
    QCOMPARE(rs.bigInteger("记录顺序"), order[0]);
    QCOMPARE(rs.date("传阅时间"), dt(2024, 3, 7, 9, 30));
    rs.moveNext();
    QCOMPARE(rs.text("阅文人员"), QStringLiteral("李四"));
    QCOMPARE(rs.bigInteger("记录顺序"), order[1]);
}

// With dateOnly set, 9:05:03 is cut to midnight before storing; without it the time is kept whole.
// The shown text drops trailing parts that are zero: 14:00:00 ends at "14时" and midnight shows the
// date alone. The empty date must survive dateOnly unchanged and show as nothing.
void RecordsetTest::writeDate_data()
{
    QTest::addColumn<bool>("dateOnly");
    QTest::addColumn<QDateTime>("written");
    QTest::addColumn<QDateTime>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date only drops the time") << true << dt(2024, 3, 7, 9, 5, 3) << dt(2024, 3, 7) << "2024年3月7日";
    QTest::newRow("date and time kept") << false << dt(2024, 3, 7, 9, 5, 3) << dt(2024, 3, 7, 9, 5, 3)
                                        << "2024年3月7日9时5分3秒";
    QTest::newRow("whole hour kept") << false << dt(2024, 3, 7, 14) << dt(2024, 3, 7, 14) << "2024年3月7日14时";
    QTest::newRow("empty date") << true << DateText::emptyDate() << DateText::emptyDate() << "";
}

void RecordsetTest::writeDate()
{
    QFETCH(bool, dateOnly);
    QFETCH(QDateTime, written);
    QFETCH(QDateTime, stored);
    QFETCH(QString, shown);
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    // This matches no row yet. It is opened for its columns, so that addNew has fields to fill.
    QVERIFY(rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='202400001'")));
    rs.addNew();
    rs.setText("登记号", "202400001");
    rs.setDate("传阅时间", written, dateOnly);
    QVERIFY(rs.update());
    // Read before close, this shows that the current row already holds the stored form after
    // update. For the date-only case that is midnight, not the 9:05:03 that was passed in.
    QCOMPARE(rs.date("传阅时间"), stored);
    rs.close();

    QVERIFY(rs.open(QStringLiteral("select 传阅时间 from 传阅登记表 where 登记号='202400001'")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.date(0), stored);
    QCOMPARE(DateText::toDisplayText(rs.date(0)), shown);
}

void RecordsetTest::updateChangesOnlyThatRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("key lookup") << "select * from 收文登记表 where 登记号='A2'" << 0
                                << QStringList{"t1", "改过", "t3"};
    // Two moves from A1 lead to A3, so the third title changes. An update that always wrote to the
    // first row would be caught here.
    QTest::newRow("after moving") << "select * from 收文登记表 ORDER BY 登记号 ASC" << 2
                                  << QStringList{"t1", "t2", "改过"};
    // The select list leaves out 登记号 and the table goes by the alias B. The update must still find
    // the right row and write to the real table without the number among the selected columns.
    QTest::newRow("some columns, aliased table")
        << "select B.来文标题,B.来文份数 from 收文登记表 as B where B.登记号='A1'" << 0
        << QStringList{"改过", "t2", "t3"};
}

void RecordsetTest::updateChangesOnlyThatRow()
{
    QFETCH(QString, sql);
    QFETCH(int, moves);
    QFETCH(QStringList, titles);
    Store s;
    QVERIFY(s.connected);
    for (const QString &n : QStringList{"A1", "A2", "A3"})
        QVERIFY(addDocument(s.db, n, {{"来文标题", QLatin1Char('t') + n.mid(1)}, {"来文份数", 1}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(sql));
    for (int i = 0; i < moves; ++i)
        rs.moveNext();
    rs.setText("来文标题", "改过");
    rs.setInteger("来文份数", 7);
    QVERIFY(rs.update());
    QCOMPARE(rs.text("来文标题"), QStringLiteral("改过"));
    rs.close();

    QCOMPARE(readColumn(s.db, "select 来文标题 from 收文登记表 ORDER BY 登记号 ASC", 0), titles);
    // The expected counts are derived from the expected titles: "t1", "改过", "t3" gives 1, 7, 1. A
    // write that reached more than one row would show up as an extra 7.
    QStringList copies;
    for (const QString &t : titles)
        copies << (t == QStringLiteral("改过") ? QStringLiteral("7") : QStringLiteral("1"));
    QCOMPARE(readColumn(s.db, "select 来文份数 from 收文登记表 ORDER BY 登记号 ASC", 0), copies);
}

// The rows fix the meaning of the scope number: 1 deletes the current row, 3 deletes every row of
// the result wherever the recordset stands, and 2 is refused with nothing deleted. The list named
// left is what remains in the table, in ascending order of 登记号.
void RecordsetTest::removeScopes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("ok");
    const QString all = QStringLiteral("select * from 收文登记表 ORDER BY 登记号 ASC");
    QTest::newRow("current row, first") << all << 0 << 1 << QStringList{"A2", "A3", "A4"} << true;
    QTest::newRow("current row, after moving") << all << 2 << 1 << QStringList{"A1", "A2", "A4"} << true;
    QTest::newRow("current row of a key lookup")
        << "select * from 收文登记表 where 登记号='A4'" << 0 << 1 << QStringList{"A1", "A2", "A3"} << true;
    QTest::newRow("all rows of a filter")
        << "select * from 收文登记表 where 处理状态='新登记'" << 0 << 3 << QStringList{"A2", "A4"} << true;
    // Descending order gives A3, then A1, so one move makes A1 current. Both rows must still go,
    // including A3, which has already been passed.
    QTest::newRow("all rows of a filter, after moving")
        << "select 登记号 from 收文登记表 where 处理状态='新登记' ORDER BY 登记号 DESC" << 1 << 3
        << QStringList{"A2", "A4"} << true;
    QTest::newRow("all rows of the table") << "select * from 收文登记表" << 0 << 3 << QStringList{} << true;
    // Deleting all of nothing counts as success, so a caller needn't check for an empty result
    // first.
    QTest::newRow("all rows of an empty result")
        << "select * from 收文登记表 where 登记号='无'" << 0 << 3 << QStringList{"A1", "A2", "A3", "A4"} << true;
    QTest::newRow("scope of no meaning") << all << 0 << 2 << QStringList{"A1", "A2", "A3", "A4"} << false;
}

void RecordsetTest::removeScopes()
{
    QFETCH(QString, sql);
    QFETCH(int, moves);
    QFETCH(int, scope);
    QFETCH(QStringList, left);
    QFETCH(bool, ok);
    Store s;
    QVERIFY(s.connected);
    const QList<QPair<QString, QString>> docs = {
        {"A1", Schema::kNewlyRegistered}, {"A2", Schema::kArchived},
        {"A3", Schema::kNewlyRegistered}, {"A4", Schema::kInCirculation}};
    for (const auto &[number, state] : docs)
        QVERIFY(addDocument(s.db, number, {{"处理状态", state}}));
    // Hand-overs are not touched by removing documents.
    QVERIFY(addRow(s.db, Schema::kCirculation, {{"登记号", "A1"}}));

    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(sql));
    for (int i = 0; i < moves; ++i)
        rs.moveNext();
    QCOMPARE(rs.remove(scope), ok);
    rs.close();
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 ORDER BY 登记号 ASC", 0), left);
    // The hand-over carries the number A1, which several of the cases delete from the documents,
    // so a delete that cascaded by number would bring this count to 0.
    QCOMPARE(countRows(s.db, "select * from 传阅登记表"), 1);
}

void RecordsetTest::removeWhileAdding()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "A1"));
    QVERIFY(addDocument(s.db, "A2"));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 ORDER BY 登记号 ASC")));
    QCOMPARE(rs.recordCount(), 2);
    // A1 was current until this call. If remove fell back to the stored row, A1 would be missing
    // from the list at the end.
    rs.addNew();
    rs.setText("登记号", "A3");
    // Deleting the row being added drops that row; no stored row goes.
    QVERIFY(rs.remove(Recordset::CurrentRow));
    // The return value is left unchecked on purpose of the final query: what counts is that
    // neither A3 nor a blank row has been stored.
    rs.update(); // nothing is left to store
    rs.close();
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 ORDER BY 登记号 ASC", 0), QStringList({"A1", "A2"}));
}

// Three kinds of value for the same moment, a date with time, a bare date and text, must all end
// up as midnight of 2024-03-07.
void RecordsetTest::writeDateAsValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("stored");
    QTest::newRow("date and time") << QVariant(dt(2024, 3, 7)) << dt(2024, 3, 7);
    QTest::newRow("date") << QVariant(QDate(2024, 3, 7)) << dt(2024, 3, 7);
    QTest::newRow("stored text form") << QVariant(QStringLiteral("2024-03-07 00:00:00")) << dt(2024, 3, 7);
}

void RecordsetTest::writeDateAsValue()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, stored);
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表")));
    rs.addNew();
    rs.setText("登记号", "202400001");
    rs.setValue("来文时间", value);
    QVERIFY(rs.update());
    rs.close();
    // A date written as a plain value is stored like any other date: it reads back and
    // falls inside the bounds of its own day.
    QCOMPARE(readColumn(s.db,
                        "select 登记号 from 收文登记表 where 来文时间>=#2024-3-7# AND 来文时间<=#2024-3-7#", 0),
             QStringList{"202400001"});
    QVERIFY(rs.open(QStringLiteral("select 来文时间 from 收文登记表")));
    QCOMPARE(rs.date(0), stored);
}

void RecordsetTest::connectionClosedUnderRecordset()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001"));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表")));
    {
        // A dialog's connection may be closed before its recordset has been read; the
        // recordset keeps its last result until it is opened again.
        Connection other;
        QVERIFY(RecordStore::connect(other));
        // Declared after the connection it is bound to, so it is destroyed first and the address
        // it was given stays valid for its whole life.
        Recordset pending;
        pending.bind(&other);
        QVERIFY(pending.open(QStringLiteral("select 登记号 from 收文登记表")));
        other.close();
        QVERIFY(!other.isConnected());
        QCOMPARE(pending.recordCount(), 1);
        QCOMPARE(pending.text(0), QStringLiteral("202400001"));
        // Opening needs a live connection. The failed attempt also drops the earlier result, so
        // the count goes from 1 to 0 and old rows can't pass for fresh ones.
        QVERIFY(!pending.open(QStringLiteral("select 登记号 from 收文登记表")));
        QCOMPARE(pending.recordCount(), 0);
    }
    // The refresh: close, connect again, bind again, reload.
    s.db.close();
    // The same Connection object is used again, but the recordset is still bound anew before it is
    // reopened, as the refresh sequence does.
    QVERIFY(RecordStore::connect(s.db));
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(0), QStringLiteral("202400001"));
}

void RecordsetTest::addToLargeTable()
{
    Store s;
    QVERIFY(s.connected);
    constexpr int kRows = 3000;
    {
        // One transaction around the loop lets all 3000 inserts be committed together and not one
        // by one. The recordset is closed before the commit.
        QVERIFY(s.db.begin());
        Recordset rs;
        rs.bind(&s.db);
        rs.open(QStringLiteral("select * from 收文登记表"));
        for (int i = 0; i < kRows; ++i) {
            rs.addNew();
            // The counter is padded with zeros to five digits, so i = 2999 gives 202302999, the
            // number looked up at the end. None of these numbers can equal 202400001, added later.
            rs.setText("登记号", QStringLiteral("2023%1").arg(i, 5, 10, QLatin1Char('0')));
            rs.setText("来文标题", QStringLiteral("标题%1").arg(i));
            QVERIFY(rs.update());
        }
        rs.close();
        QVERIFY(s.db.commit());
    }
    // A registration opens the whole table only to add one row.
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表")));
    rs.addNew();
    rs.setText("登记号", "202400001");
    rs.setText("来文标题", "新文件");
    rs.setDate("来文时间", dt(2024, 3, 7), true);
    QVERIFY(rs.update());
    rs.close();

    // 3000 seeded rows and the new one make 3001, so the single insert neither replaced nor
    // repeated anything.
    QCOMPARE(countRows(s.db, "select * from 收文登记表"), kRows + 1);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202400001'")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("来文标题"), QStringLiteral("新文件"));
    QCOMPARE(rs.date("来文时间"), dt(2024, 3, 7));
    QCOMPARE(readColumn(s.db, "select 来文标题 from 收文登记表 where 登记号='202302999'", 0),
             QStringList{"标题2999"});
}

void RecordsetTest::uniqueRegistrationNumber()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "原件"}}));
    QVERIFY(addDocument(s.db, "202400002", {{"来文标题", "另件"}}));

    // A second row with the same number is refused.
    QVERIFY(!addDocument(s.db, "202400001", {{"来文标题", "重复"}}));
    // The title is still the first one, which shows the second insert was refused and did not
    // overwrite the row.
    QCOMPARE(readColumn(s.db, "select 来文标题 from 收文登记表 where 登记号='202400001'", 0), QStringList{"原件"});

    // So is renumbering a row onto an existing number; the row stays as it was.
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202400002'")));
    rs.setText("登记号", "202400001");
    // The clash surfaces as a false return from update, not when the field is set, so callers have
    // to check update.
    QVERIFY(!rs.update());
    rs.close();
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 ORDER BY 登记号 ASC", 0),
             QStringList({"202400001", "202400002"}));

    // Rows without a number (appended by an import) do not collide with each other.
    QVERIFY(addRow(s.db, Schema::kDocuments, {{"来文标题", "无号一"}}));
    QVERIFY(addRow(s.db, Schema::kDocuments, {{"来文标题", "无号二"}}));
    QCOMPARE(countRows(s.db, "select * from 收文登记表 where 登记号 is null"), 2);
}


// The engine's text of the failure stays on the connection until the next failure.
void RecordsetTest::lastErrorNamesTheFailure()
{
    Store s;
    QVERIFY(s.connected);
    // A connection that has not failed yet reports empty text, so any text seen below comes from a
    // failure made here.
    QCOMPARE(s.db.lastError(), QString());
    QVERIFY(addDocument(s.db, "202400001"));
    QVERIFY(!addDocument(s.db, "202400001"));
    QVERIFY2(s.db.lastError().contains(QStringLiteral("UNIQUE")), qPrintable(s.db.lastError()));
    // The message names the column as well as the broken rule, so a caller can tell which value
    // was the duplicate.
    QVERIFY(s.db.lastError().contains(QStringLiteral("登记号")));

    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(!rs.open(QStringLiteral("select * from 无此表")));
    QVERIFY2(s.db.lastError().contains(QStringLiteral("无此表")), qPrintable(s.db.lastError()));
    // The new table name begins with the earlier one, so finding the longer name proves the text
    // was replaced; the shorter one would match either message.
    QVERIFY(!s.db.execute(QStringLiteral("delete * from 无此表二")));
    QVERIFY(s.db.lastError().contains(QStringLiteral("无此表二")));

    // Error text belongs to each connection. This one never opened, yet it must still be able to
    // say why.
    Connection wrong;
    QVERIFY(!wrong.connect(s.folder.databasePath(), QStringLiteral("wrong")));
    QVERIFY(!wrong.lastError().isEmpty());
}

// Supplies a main without a GUI application, so the tests need no display. The moc include below
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(RecordsetTest)
#include "tst_recordset.moc"
