// A large list sorted by a short text reads through the file's order keys: the same rows
// in the same order as a sort gives, whatever changed the documents and however.
#include "records/connection.h"
#include "records/engine.h"
#include "records/file/sqlcipher_engine.h"
#include "records/list_request.h"
#include "records/schema.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/records/records_support.h"

#include <QtTest>

#include <sqlcipher/sqlite3.h>

using namespace RecordsTests;

Q_DECLARE_METATYPE(ListRequest)

namespace {

// Told to the engine as the list's size: a list that large is read through the keys.
constexpr int kLargeList = 1000000;
constexpr int kDocuments = 36;

// Texts whose code page 936 order is not their byte order, texts alike, empty and null
// ones, and characters outside the code page.
const QStringList kTexts = {"北京市", "安徽省", "北京市", "", "NULL", "Zeta", "zeta", "한국", "😀", "安徽省政府",
                            "长沙", "北京市"};

QString literal(int i)
{
    const QString t = kTexts[i % kTexts.size()];
    return t == QLatin1String("NULL") ? t : QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool addDocuments(Connection &db)
{
    for (int i = 0; i < kDocuments; ++i) {
        const QString sql = QStringLiteral("INSERT INTO 收文登记表 (登记号,登记人,来文时间,来文单位,来文字号,来文标题,"
                                           "来文摘要,处理状态,存档时间) VALUES ('2026%1',%2,'2026-%8-01 00:00:00',%3,%4,%5,%6,"
                                           "'%7','2027-%9-01 00:00:00')")
                                .arg(i, 5, 10, QLatin1Char('0'))
                                .arg(literal(i * 7), literal(i), literal(i * 5), literal(i * 3), literal(i * 11))
                                .arg(i % 3 == 0 ? Schema::kNewlyRegistered : Schema::kOpinionSigned)
                                .arg(1 + i * 5 % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        if (!db.engine()->run(sql))
            return false;
    }
    return true;
}

// The first column of every row of an already translated statement.
QStringList firstColumn(Connection &db, const QString &translated)
{
    QStringList out;
    if (auto st = db.engine()->prepare(translated))
        while (st->step())
            out << st->value(0).toString();
    else
        out << QStringLiteral("refused: ") + translated;
    return out;
}

QString window(int first, int count) { return QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(first); }

// The list's rows as the whole list sorted gives them.
QStringList sortedRows(Connection &db, const ListRequest &list, int first = 0, int count = kDocuments + 10)
{
    return firstColumn(db, db.engine()->listStatement(list) + window(first, count));
}

QStringList rowsAsListed(Connection &db, const ListRequest &list, int first = 0, int count = kDocuments + 10)
{
    return firstColumn(db, db.engine()->listWindow(list, first, count, kLargeList));
}

// How a window of the list is read: "keys" through the order keys, "sort" sorted.
QString howRead(Connection &db, const ListRequest &list, int viewRows = kLargeList)
{
    const QString read = db.engine()->listWindow(list, 0, 100, viewRows);
    return read.contains(QStringLiteral("收文排序键")) ? QStringLiteral("keys") : QStringLiteral("sort");
}

bool readsThroughKeys(Connection &db, const ListRequest &list) { return howRead(db, list) == QLatin1String("keys"); }

int dueDocuments(Connection &db)
{
    auto st = db.engine()->prepare(QStringLiteral("SELECT count(*) FROM 收文排序待算"));
    return st && st->step() ? st->value(0).toInt() : -1;
}

// The list of every document sorted by `column`.
ListRequest sortedBy(const QString &column, const QString &direction = QStringLiteral("ASC"),
                     int view = ListView::AllDocuments)
{
    ListRequest list;
    list.view = view;
    list.sortColumn = column;
    list.direction = direction;
    return list;
}

const ListRequest kByUnit = sortedBy(QStringLiteral("来文单位"));

} // namespace

class OrderKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listedInTheSortedOrder_data();
    void listedInTheSortedOrder();
    void keysFollowEveryChange_data();
    void keysFollowEveryChange();
    void olderFileGetsKeys();
    void busyFileIsSortedAsBefore();

private:
    Store *store_ = nullptr;
};

void OrderKeysTest::init()
{
    store_ = new Store;
    QVERIFY(store_->connected);
    QVERIFY(addDocuments(store_->db));
}

void OrderKeysTest::cleanup()
{
    delete store_;
    store_ = nullptr;
}

void OrderKeysTest::listedInTheSortedOrder_data()
{
    QTest::addColumn<ListRequest>("list");
    QTest::addColumn<int>("viewRows");
    QTest::addColumn<QString>("read");
    QTest::newRow("unit ascending") << kByUnit << kLargeList << "keys";
    QTest::newRow("unit descending") << sortedBy(QStringLiteral("来文单位"), QStringLiteral("DESC")) << kLargeList
                                     << "keys";
    QTest::newRow("title in a state view")
        << sortedBy(QStringLiteral("来文标题"), QStringLiteral("DESC"), ListView::NewlyRegistered) << kLargeList << "keys";
    ListRequest withKeyword = sortedBy(QStringLiteral("登记人"));
    withKeyword.mode = ListSearch::Keyword;
    withKeyword.keywordColumn = QStringLiteral("来文单位");
    withKeyword.keyword = QStringLiteral("北京");
    QTest::newRow("clerk, with a keyword") << withKeyword << kLargeList << "keys";
    QTest::newRow("reference number") << sortedBy(QStringLiteral("来文字号")) << kLargeList << "keys";
    QTest::newRow("summary") << sortedBy(QStringLiteral("来文摘要")) << kLargeList << "keys";
    // A range of dates is read through the dates' index and sorted: its documents would
    // be met late in key order, the numbers and texts being given day by day.
    ListRequest inRange = kByUnit;
    inRange.mode = ListSearch::DateRange;
    inRange.dateColumn = QStringLiteral("来文时间");
    inRange.rangeStart = QStringLiteral("2026-3-1");
    inRange.rangeEnd = QStringLiteral("2026-9-30");
    QTest::newRow("unit, in a date range") << inRange << kLargeList << "sort";
    QTest::newRow("a small list is sorted") << kByUnit << 100 << "sort";
    QTest::newRow("register number") << sortedBy(QStringLiteral("登记号"), QStringLiteral("DESC")) << kLargeList
                                     << "sort";
    QTest::newRow("documents with their hand-overs")
        << sortedBy(QStringLiteral("来文单位"), QStringLiteral("ASC"), ListView::InCirculation) << kLargeList << "sort";
}

void OrderKeysTest::listedInTheSortedOrder()
{
    QFETCH(ListRequest, list);
    QFETCH(int, viewRows);
    QFETCH(QString, read);
    Connection &db = store_->db;
    QCOMPARE(howRead(db, list, viewRows), read);
    const QStringList all = sortedRows(db, list);
    QVERIFY2(all.isEmpty() || !all.first().startsWith(QLatin1String("refused")), qPrintable(all.join(' ')));
    if (read != QLatin1String("sort"))
        QVERIFY2(all.size() > 5, qPrintable(all.join(' ')));
    QCOMPARE(rowsAsListed(db, list), all);
    // Windows in the middle and at the end, as the grid reads them.
    QCOMPARE(rowsAsListed(db, list, 5, 7), all.mid(5, 7));
    QCOMPARE(rowsAsListed(db, list, qMax(int(all.size()) - 3, 0), 10), all.mid(all.size() - 3));
}

void OrderKeysTest::keysFollowEveryChange_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("a unit changed to sort first")
        << QStringList{"UPDATE 收文登记表 SET 来文单位='啊' WHERE 登记号='202600030'"};
    QTest::newRow("a unit emptied to null") << QStringList{"UPDATE 收文登记表 SET 来文单位=NULL WHERE 登记号='202600001'"};
    QTest::newRow("a number stored as a unit") << QStringList{"UPDATE 收文登记表 SET 来文单位=12 WHERE 登记号='202600002'"};
    QTest::newRow("a document added")
        << QStringList{"INSERT INTO 收文登记表 (登记号,来文单位,处理状态) VALUES ('202700001','安','新登记')"};
    QTest::newRow("documents deleted") << QStringList{"DELETE FROM 收文登记表 WHERE 登记号 > '202600020'"};
    QTest::newRow("another column changed")
        << QStringList{"UPDATE 收文登记表 SET 处理状态='已存档' WHERE 登记号 < '202600010'"};
    QTest::newRow("emptied and filled again, as a restore does")
        << QStringList{"CREATE TEMP TABLE kept AS SELECT * FROM 收文登记表", "DELETE FROM 收文登记表",
                       "INSERT INTO 收文登记表 SELECT * FROM kept"};
    QTest::newRow("a document given another row identity")
        << QStringList{"UPDATE 收文登记表 SET rowid = rowid + 1000 WHERE 登记号='202600004'"};
}

void OrderKeysTest::keysFollowEveryChange()
{
    QFETCH(QStringList, changes);
    Connection &db = store_->db;
    QCOMPARE(rowsAsListed(db, kByUnit), sortedRows(db, kByUnit)); // every document keyed
    QCOMPARE(dueDocuments(db), 0);
    for (const QString &sql : changes)
        QVERIFY2(db.engine()->run(sql), qPrintable(db.engine()->lastError()));
    const QStringList all = sortedRows(db, kByUnit);
    QCOMPARE(rowsAsListed(db, kByUnit), all);
    QCOMPARE(dueDocuments(db), 0);
    QCOMPARE(rowsAsListed(db, kByUnit, 4, 6), all.mid(4, 6));
}

// A file laid out before the keys gets them when it is opened, every document due, and
// keyed at the first list that reads through them.
void OrderKeysTest::olderFileGetsKeys()
{
    Connection &db = store_->db;
    for (const char *sql : {"DROP TRIGGER 收文排序_登记", "DROP TRIGGER 收文排序_修改", "DROP TRIGGER 收文排序_删除",
                            "DROP TABLE 收文排序键", "DROP TABLE 收文排序待算"})
        QVERIFY(db.engine()->run(QString::fromUtf8(sql)));
    QVERIFY(db.engine()->run(QStringLiteral("UPDATE 收文登记表 SET 来文单位='啊' WHERE 登记号='202600035'")));
    db.close();
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(dueDocuments(db), kDocuments);
    QVERIFY(readsThroughKeys(db, kByUnit));
    const QStringList all = sortedRows(db, kByUnit);
    QVERIFY(all.indexOf(QStringLiteral("202600035")) < all.indexOf(QStringLiteral("202600001"))); // 啊 before 安
    QCOMPARE(rowsAsListed(db, kByUnit), all);
    QCOMPARE(dueDocuments(db), 0);
    QCOMPARE(db.tables().size(), 5); // the keys are the engine's, not a table of the register
}

// While another writer holds the file, the keys due wait and the list is sorted.
void OrderKeysTest::busyFileIsSortedAsBefore()
{
    Connection &db = store_->db;
    QVERIFY(db.engine()->run(QStringLiteral("UPDATE 收文登记表 SET 来文单位='啊' WHERE 登记号='202600035'")));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(Paths::databaseFile().toUtf8().constData(), &other), SQLITE_OK);
    QVERIFY(records::applyKey(other, Paths::databaseFile(), Settings::databasePassword()));
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(!readsThroughKeys(db, kByUnit));
    const QStringList all = sortedRows(db, kByUnit);
    QCOMPARE(rowsAsListed(db, kByUnit), all);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QVERIFY(readsThroughKeys(db, kByUnit));
    QCOMPARE(rowsAsListed(db, kByUnit), all);
}

QTEST_GUILESS_MAIN(OrderKeysTest)
#include "tst_order_keys.moc"
