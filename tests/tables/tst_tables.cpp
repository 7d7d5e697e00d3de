// The table modules on a real register: each change of state, the drawn numbers,
// deletion with the hand-overs, and what a refused or missing write reports.
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QtTest>
#include <functional>

namespace {

// Each test makes its own Register, so no rows pass from one test or data row to the next. Members
// are built in order of declaration and destroyed in reverse: the folder is there before the
// connection opens, and the connection is gone before the folder goes.
struct Register {
    ProgramFolder folder;
    Connection db;
    Register() { RecordStore::connect(db); }

    // A column of the stored document as text (a day as the date text); "<none>" when
    // there is no such document.
    QString field(const QString &number, const QString &name)
    {
        const std::optional<Document> d = Documents::find(db, number);
        if (!d)
            return QStringLiteral("<none>");
        // The state is a member of its own and is not among the columns, so the lookup below would
        // give an empty text for it.
        if (name == QStringLiteral("处理状态"))
            return d->state;
        const QVariant v = d->columns.value(name);
        return v.typeId() == QMetaType::QDateTime ? DateText::toText(v.toDateTime()) : v.toString();
    }
    // The statement is run as given, so a caller that builds a value into it must quote that value
    // first.
    int rows(const QString &sql)
    {
        Recordset rs;
        rs.bind(&db);
        rs.open(sql);
        const int n = rs.recordCount();
        rs.close();
        return n;
    }
};

using Change = std::function<WriteResult(Connection &, const QString &)>;

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace is closed. Through it a Change can travel in a test table from addColumn to QFETCH.
Q_DECLARE_METATYPE(Change)

class TablesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by name: stateChanges runs once for each row that
    // stateChanges_data lays out.
    void stateChanges_data();
    void stateChanges();
    void insertAndUpdate();
    void typedRows();
    void removeTakesTheHandOvers();
    void removeWithoutNumberDeletesNothing();
    void nextNumber_data();
    void nextNumber();
    void handOvers();
};

void TablesTest::stateChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The lambda fixes the opinion so that a call with three arguments fits Change. The apostrophe
    // in the text must come back unchanged, which a statement with careless quoting would not
    // manage.
    QTest::newRow("opinion") << Change([](Connection &db, const QString &n) { return Documents::signOpinion(db, n, "拟同意'"); })
                             << "新登记" << "已签拟办" << "拟办意见" << "拟同意'";
    // An empty field name means that the state alone is compared for this row.
    QTest::newRow("circulation starts") << Change(Documents::startCirculation) << "已签拟办" << "传阅中" << "" << "";
    QTest::newRow("circulation ends") << Change(Documents::endCirculation) << "传阅中" << "传阅结束" << "" << "";
    // The time 9:30 goes in, but the expected value is the day alone, since field() gives a date
    // through DateText.
    QTest::newRow("archive") << Change([](Connection &db, const QString &n) {
        return Documents::archive(db, n, {QDateTime(QDate(2026, 3, 5), QTime(9, 30)), "DA-7", "李四", "三号柜"});
    }) << "传阅结束" << "已存档" << "存档时间" << "2026年3月5日";
}

// Each change moves only its document, and a document that is not there gives
// Missing with nothing written.
void TablesTest::stateChanges()
{
    QFETCH(Change, change);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, field);
    QFETCH(QString, value);
    Register reg;
    addDocument(reg.db, {"202600001", before});
    // The second document starts in the same state, so a change that reached more than its own
    // number would show here.
    addDocument(reg.db, {"202600002", before});
    const WriteResult r = change(reg.db, "202600001");
    QVERIFY(r.isStored());
    QCOMPARE(reg.field("202600001", "处理状态"), after);
    QCOMPARE(reg.field("202600002", "处理状态"), before);
    if (!field.isEmpty())
        QCOMPARE(reg.field("202600001", field), value);

    // This number was never added. Besides the outcome, the count of two shows that the change did
    // not create the document it failed to find.
    const WriteResult gone = change(reg.db, "202600009");
    QCOMPARE(gone.outcome, WriteResult::Missing);
    QCOMPARE(reg.rows("select * from 收文登记表"), 2);
}

void TablesTest::insertAndUpdate()
{
    Register reg;
    // The document carries a title and no state, so the state checked after the insert can only
    // come from insert itself.
    const auto title = [](const QString &t) {
        Document d;
        d.set(QStringLiteral("来文标题"), t);
        return d;
    };
    QVERIFY(Documents::insert(reg.db, "202600001", title("通知")).isStored());
    QCOMPARE(reg.field("202600001", "处理状态"), QStringLiteral("新登记"));
    QVERIFY(Documents::exists(reg.db, "202600001"));

    // A taken number is refused, with the engine's words.
    const WriteResult twice = Documents::insert(reg.db, "202600001", title("重复"));
    QCOMPARE(twice.outcome, WriteResult::Refused);
    // SQLite words this refusal "UNIQUE constraint failed"; looking for the one word keeps the
    // test free of the rest of the message.
    QVERIFY2(twice.error.contains("UNIQUE"), qPrintable(twice.error));
    QCOMPARE(reg.field("202600001", "来文标题"), QStringLiteral("通知"));

    // An update keeps the state.
    QVERIFY(Documents::signOpinion(reg.db, "202600001", "阅").isStored());
    // The opinion was signed first so that the state differs from the one insert gives; otherwise
    // a kept state and a reset one would look the same.
    QVERIFY(Documents::update(reg.db, "202600001", title("更正")).isStored());
    QCOMPARE(reg.field("202600001", "来文标题"), QStringLiteral("更正"));
    QCOMPARE(reg.field("202600001", "处理状态"), QStringLiteral("已签拟办"));
    QCOMPARE(Documents::update(reg.db, "202600002", title("无")).outcome, WriteResult::Missing);
    // Registering again brings it back to the first state.
    QVERIFY(Documents::registerAgain(reg.db, "202600001", title("再登记")).isStored());
    QCOMPARE(reg.field("202600001", "处理状态"), QStringLiteral("新登记"));
    QCOMPARE(reg.field("202600001", "来文标题"), QStringLiteral("再登记"));
}

// A document is read with every column as its kind, and a write changes only the
// columns it holds (the edit window keeps a stored date whose box was emptied so).
void TablesTest::typedRows()
{
    Register reg;
    addDocument(reg.db, {"202600001", "已签拟办", "2026-03-04", "市政府", "府'1", "通知", 3, 12});
    QVERIFY(!Documents::find(reg.db, "202600009"));
    const std::optional<Document> read = Documents::find(reg.db, "202600001");
    // QVERIFY leaves the test function when it fails, so the optional is not dereferenced below
    // when it is empty.
    QVERIFY(read);
    QCOMPARE(read->number, QStringLiteral("202600001"));
    QCOMPARE(read->state, QStringLiteral("已签拟办"));
    QVERIFY(!read->columns.contains("登记号") && !read->columns.contains("处理状态"));
    QCOMPARE(read->text("来文字号"), QStringLiteral("府'1"));
    QCOMPARE(read->integer("来文份数"), 3);
    QCOMPARE(read->integer("来文页数"), 12);
    QCOMPARE(read->date("来文时间"), QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC));
    // A column never written and a column that does not exist both read as the null date, so a
    // caller cannot tell them apart by the value.
    QCOMPARE(read->date("存档时间"), DateText::nullDate()); // never written
    QCOMPARE(read->date("no such column"), DateText::nullDate());

    Document changes;
    changes.set("来文标题", QStringLiteral("更正"));
    changes.set("来文份数", qint32(5));
    changes.set("存档时间", QDateTime(QDate(2026, 3, 6), QTime(17, 45), Qt::UTC));
    Document before;
    // The last argument receives the document as it stood before the write: it still has the title
    // 通知 although the stored one is now 更正.
    QVERIFY(Documents::update(reg.db, "202600001", changes, &before).isStored());
    QCOMPARE(before.text("来文标题"), QStringLiteral("通知"));
    const std::optional<Document> after = Documents::find(reg.db, "202600001");
    QCOMPARE(after->text("来文标题"), QStringLiteral("更正"));
    QCOMPARE(after->integer("来文份数"), 5);
    QCOMPARE(after->date("存档时间"), QDateTime(QDate(2026, 3, 6), QTime(0, 0), Qt::UTC)); // the day only
    // From here on the columns that were not in the changes are compared with what was stored at
    // first, the state included.
    QCOMPARE(after->text("来文字号"), QStringLiteral("府'1"));
    QCOMPARE(after->integer("来文页数"), 12);
    QCOMPARE(after->date("来文时间"), read->date("来文时间"));
    QCOMPARE(after->state, QStringLiteral("已签拟办"));
}

void TablesTest::removeTakesTheHandOvers()
{
    Register reg;
    // The apostrophe has to survive the whole removal, both in the document's table and in that of
    // the hand-overs.
    const QString quoted = QStringLiteral("2026'01");
    for (const QString &n : {quoted, QStringLiteral("202600002")}) {
        addDocument(reg.db, {n, "传阅中"});
        addHandOver(reg.db, {n, "1", "2026-03-01 10:00", "甲"});
        addHandOver(reg.db, {n, "2", "2026-03-02 10:00", "乙"});
    }
    QVERIFY(Documents::remove(reg.db, quoted).isStored());
    QVERIFY(!Documents::exists(reg.db, quoted));
    QCOMPARE(reg.rows("select * from 传阅登记表 where 登记号=" + SqlText::quoted(quoted)), 0);
    // Four hand-overs were added, two for each document; the two left are those of 202600002.
    QCOMPARE(reg.rows("select * from 传阅登记表"), 2);
    QVERIFY(Documents::exists(reg.db, "202600002"));
}

// Rows imported without a number carry ''; an empty current document must not
// take them.
void TablesTest::removeWithoutNumberDeletesNothing()
{
    Register reg;
    addDocument(reg.db, {"", "新登记"});
    addHandOver(reg.db, {"", "1", "2026-03-01 10:00", "甲"});
    addDocument(reg.db, {"202600001", "新登记"});
    // The number passed is a null QString while the stored one is ''. The call must answer Missing
    // and leave the row alone, not treat the two as a match.
    QCOMPARE(Documents::remove(reg.db, QString()).outcome, WriteResult::Missing);
    QCOMPARE(reg.rows("select * from 收文登记表"), 2);
    QCOMPARE(reg.rows("select * from 传阅登记表"), 1);
}

void TablesTest::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty register") << QStringList{} << "202600001";
    QTest::newRow("only last year") << QStringList{"202500123"} << "202600001";
    // The highest number counts, not the one stored last: 123 comes before 7 in the list, and the
    // next is 124.
    QTest::newRow("this year") << QStringList{"202600123", "202600007"} << "202600124";
    QTest::newRow("a later year is not looked at") << QStringList{"202600004", "202700009"} << "202600005";
    // Compared as text, 202699999 comes after 2026100000, because 9 is greater than 1 at the fifth
    // character. By running number 100000 is greater than 99999, so the next is 100001 and the
    // number grows by a digit.
    QTest::newRow("by running number, not text") << QStringList{"202699999", "2026100000"} << "2026100001";
    // What follows the year in 2026abc is no number, so 2 is the highest and 3 comes next.
    QTest::newRow("odd numbers of the year skipped") << QStringList{"2026abc", "202600002"} << "202600003";
}

void TablesTest::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    Register reg;
    for (const QString &n : stored)
        addDocument(reg.db, {n, "新登记"});
    // The year is passed in, so the expected numbers do not depend on the day the test runs.
    QCOMPARE(Documents::nextNumber(reg.db, 2026), next);
}

void TablesTest::handOvers()
{
    Register reg;
    const QString doc = QStringLiteral("202600001");
    addDocument(reg.db, {doc, "已签拟办"});
    QCOMPARE(HandOvers::nextSequence(reg.db, doc), QStringLiteral("1"));
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 30));
    QVERIFY(HandOvers::add(reg.db, doc, {"1", at, "甲", "阅'", at.addDays(1), "注"}).isStored());
    // The sequence is text and may carry a letter. From "3a" the leading 3 counts and gives 4,
    // where counting the two rows would give 3. The empty braces are a null date, which must be
    // accepted too.
    QVERIFY(HandOvers::add(reg.db, doc, {"3a", at, "乙", "", {}, ""}).isStored());
    // The one added last decides, by its leading number.
    QCOMPARE(HandOvers::nextSequence(reg.db, doc), QStringLiteral("4"));
    QCOMPARE(HandOvers::count(reg.db, doc), 2);
    QCOMPARE(HandOvers::count(reg.db, "202600002"), 0);

    const HandOvers::HandOver first = HandOvers::one(reg.db, doc, "1");
    QCOMPARE(first.reader, QStringLiteral("甲"));
    QCOMPARE(first.opinion, QStringLiteral("阅'"));
    QCOMPARE(first.handedAt, at);

    // The row is found by document and sequence and rewritten in place, so the count below stays
    // at two.
    QVERIFY(HandOvers::change(reg.db, doc, "1", {"1", at, "丙", "改", at, ""}).isStored());
    QCOMPARE(HandOvers::one(reg.db, doc, "1").reader, QStringLiteral("丙"));
    QCOMPARE(HandOvers::count(reg.db, doc), 2);
    QCOMPARE(HandOvers::change(reg.db, doc, "9", {"9", at, "丁", "", at, ""}).outcome, WriteResult::Missing);
    // A hand-over that is not there comes back as one with an empty reader, not as an error, so
    // callers have to look at the content.
    QVERIFY(HandOvers::one(reg.db, doc, "9").reader.isEmpty());

    Recordset list;
    list.bind(&reg.db);
    list.open(HandOvers::listQuery(doc));
    QCOMPARE(list.recordCount(), 2);
    // The text is read straight after open, from the first record, so this line checks the order
    // of the query.
    QCOMPARE(list.text("传阅序号"), QStringLiteral("3a")); // the highest 传阅序号 first
    list.close();
}

// QTEST_MAIN supplies main. The class is declared in a .cpp file, so the output of moc has to be
// included here for Q_OBJECT to link.
QTEST_MAIN(TablesTest)
#include "tst_tables.moc"
