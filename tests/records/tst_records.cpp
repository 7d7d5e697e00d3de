// The records store: date text, SQL text helpers, the Access-dialect translation, the
// connection, the recordset and the database the program folder ships with, all
// driven through the real encrypted engine.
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
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

using Fields = QList<QPair<QString, QVariant>>;

QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Goes through wallClock, like the dates the tests compare with, so that a date means the same
    // clock reading whatever time zone the test machine uses.
    return DateText::wallClock(QDate(y, mo, d), QTime(h, mi, s));
}

// A program folder with the shipped database and a connection to it made through the
// connection routine.
struct Store {
    // The order of these members matters. The folder is built first because connecting needs its
    // database, and the connection is built before the initialiser of connected uses it.
    // Destruction runs the other way, so the connection is gone before its folder. A test checks
    // connected first, since a failed connection does not stop the construction.
    ProgramFolder folder;
    Connection db;
    bool connected = RecordStore::connect(db);
};

// Adds one row the way the windows do: open the table, add new, write by name, update.
bool addRow(Connection &db, const QString &table, const Fields &fields)
{
    // The result of open is not looked at; what the caller learns is whether update stored the
    // row. A field left out of the list is not written at all, which is how the tests get columns
    // that hold null.
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from ") + table);
    rs.addNew();
    for (const auto &[name, value] : fields) {
        // The variant's type picks the setter: a QDateTime is written with its time kept, an int
        // as a number, and whatever else as text through toString. A qint64 would therefore be
        // written as text, so number fields are given as plain int literals.
        if (value.typeId() == QMetaType::QDateTime)
            rs.setDate(name, value.toDateTime(), false);
        else if (value.typeId() == QMetaType::Int)
            rs.setInteger(name, value.toInt());
        else
            rs.setText(name, value.toString());
    }
    const bool ok = rs.update();
    rs.close();
    return ok;
}

bool addDocument(Connection &db, const QString &number, const Fields &more = {})
{
    // Puts the register number in front of the other fields. Rows without a number have to go
    // through addRow directly, as uniqueRegistrationNumber does.
    return addRow(db, Schema::kDocuments, Fields{{QStringLiteral("登记号"), number}} + more);
}

// Every value of one field of a result, read in the calling order the windows use.
QStringList readColumn(Connection &db, const QString &sql, const FieldRef &field)
{
    // The row count is taken once and the loop moves exactly that many times. A refused statement
    // gives an empty list, just as a query without rows does, so a test that must tell the two
    // apart opens its own Recordset and checks the result of open.
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    QStringList out;
    const int n = rs.recordCount();
    for (int i = 0; i < n; ++i) {
        out << rs.text(field);
        rs.moveNext();
    }
    rs.close();
    return out;
}

int countRows(Connection &db, const QString &sql)
{
    // A refused statement counts as 0 here, because a recordset whose open failed reports no rows.
    // Tests that expect 0 therefore first make sure, where it matters, that the same query found
    // rows before.
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    return rs.recordCount();
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file. connectToFile
    // compares existence separately for that reason.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Truncating matters when an existing file is replaced, since a shorter content would
    // otherwise leave the old tail behind. The file is closed on return, so the bytes are on hand
    // for whoever opens the path next.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray randomBytes(int n, quint32 seed)
{
    // A fixed seed gives the same bytes on each run, so a failure with such a file can be
    // repeated.
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

// The matcher as it first was, recursing at every "%": slow on some patterns, but the
// plainest reading of the wildcards, so the matcher in use must agree with it.
bool referenceLike(std::u32string_view pat, size_t p, std::u32string_view txt, size_t t)
{
    // p and t are the positions reached in pattern and text. One pass of the loop uses up one
    // pattern element and one text character, except at "%", where the rest is handed to a
    // recursive call for each possible length of the run.
    while (p < pat.size()) {
        if (pat[p] == U'%') {
            // Neighbouring "%" mean the same as one, and skipping them together saves a level of
            // recursion for each.
            while (p < pat.size() && pat[p] == U'%')
                ++p;
            // k runs up to and including the end of the text, so that the rest of the pattern may
            // also meet an empty remainder. Pattern "a%b%" on "ab" needs this: after the b the
            // last "%" stands for nothing. When "%" ends the pattern, the first turn already
            // answers true.
            for (size_t k = t; k <= txt.size(); ++k)
                if (p == pat.size() || referenceLike(pat, p, txt, k))
                    return true;
            return false;
        }
        // From here on the pattern element needs one character of text, so a text that has run out
        // cannot match.
        if (t >= txt.size())
            return false;
        if (pat[p] == U'[') {
            // Looks for the closing bracket, starting behind an optional "!" and one more
            // character, so that a "]" in first place belongs to the set. In "[]a]" q goes from 1
            // to 2, passes the a and stops at 3, which makes the set "]a". In "[!]" the search
            // runs off the end and no set is found.
            size_t q = p + 1;
            q += q < pat.size() && pat[q] == U'!';
            q += q < pat.size();
            while (q < pat.size() && pat[q] != U']')
                ++q;
            // Without a closing bracket this block is skipped and the "[" is compared below as an
            // ordinary character, so "a[b" matches the text "a[b".
            if (q < pat.size()) {
                std::u32string_view set = pat.substr(p + 1, q - p - 1);
                const bool negate = set.size() > 1 && set[0] == U'!';
                if (negate)
                    set.remove_prefix(1);
                bool found = false;
                for (size_t i = 0; i < set.size() && !found; ++i) {
                    // A hyphen makes a range when it has a character on both sides inside the set.
                    // For "a-c" the text character is compared with a and c, and i then jumps past
                    // both. In "a-" the test 0 + 2 < 2 fails, so a and the hyphen are two plain
                    // members.
                    if (i + 2 < set.size() && set[i + 1] == U'-') {
                        found = set[i] <= txt[t] && txt[t] <= set[i + 2];
                        i += 2;
                    } else {
                        found = set[i] == txt[t];
                    }
                }
                // One comparison covers both ways to fail: a plain set that lacks the character
                // (false, false) and a negated set that contains it (true, true).
                if (found == negate)
                    return false;
                p = q + 1;
                ++t;
                continue;
            }
        }
        // "_" accepts whatever character is there; the others have to be equal by code point,
        // letter case included. Signs such as "*" or "?" have no meaning of their own here.
        if (pat[p] != U'_' && pat[p] != txt[t])
            return false;
        ++p;
        ++t;
    }
    // Pattern used up: it is a match when no text is left over, so "abc" does not match "abcd".
    return t == txt.size();
}

// Every text of length 0..maxLen over the alphabet.
std::vector<std::u32string> allTexts(std::u32string_view alphabet, int maxLen)
{
    // The list is its own work queue: the loop extends a text that is still too short by each
    // letter and appends the results, which it reaches later itself. It must use an index, since
    // push_back may move the storage and would leave an iterator dangling. For the letters a and b
    // and length 2 the result is "", a, b, aa, ab, ba, bb.
    std::vector<std::u32string> out{U""};
    for (size_t from = 0; from < out.size(); ++from)
        if (out[from].size() < size_t(maxLen))
            for (char32_t c : alphabet)
                out.push_back(out[from] + c);
    return out;
}

// Comparison functions promise a sign and no particular size, while QCOMPARE wants equal numbers.
// Reducing to -1, 0 or 1 makes the results comparable with the tables.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The order is part of the expectation: columnsOf and "select *" are compared with this list
// position by position, and the 21 type codes in fieldNamesAndTypes_data follow it. A column added
// to the table has to be added here in the same place, and its type there.
const QStringList kDocumentColumns = {
    QStringLiteral("登记号"),   QStringLiteral("登记人"),   QStringLiteral("来文时间"), QStringLiteral("发文时间"),
    QStringLiteral("来文单位"), QStringLiteral("来文字号"), QStringLiteral("来源途径"), QStringLiteral("来文份数"),
    QStringLiteral("来文页数"), QStringLiteral("秘级"),     QStringLiteral("缓急程度"), QStringLiteral("来文标题"),
    QStringLiteral("来文摘要"), QStringLiteral("附件说明"), QStringLiteral("存放路径"), QStringLiteral("处理状态"),
    QStringLiteral("拟办意见"), QStringLiteral("存档时间"), QStringLiteral("存档编号"), QStringLiteral("存档人"),
    QStringLiteral("存档位置")};

// Also compared in order. The last column, 记录顺序, is filled by the database when a row is added,
// and it decides which hand-over of a document is the latest.
const QStringList kCirculationColumns = {QStringLiteral("登记号"),   QStringLiteral("传阅序号"),
                                         QStringLiteral("传阅时间"), QStringLiteral("阅文人员"),
                                         QStringLiteral("阅文意见"), QStringLiteral("返回时间"),
                                         QStringLiteral("备注"),     QStringLiteral("记录顺序")};

// The main list of documents whose circulation has ended, around a filter and a sort
// column: each document with its latest hand-over and its number of readers.
QString endedCirculationQuery(const QString &filter, const QString &sort, const QString &dir)
{
    // The filter is pasted straight before the condition on B.记录顺序, so it must be empty or end in
    // "AND ". The sort column gets the prefix "A.", so it has to be a column of the document
    // table. The inner max() keeps one hand-over for a document; without it the join would list
    // the document once per hand-over.
    return QStringLiteral(
               "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间 as 最后传阅时间,"
               "B.阅文人员 as 最后阅文人,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) as 传阅人数 "
               "from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='传阅结束' AND ") +
           filter +
           QStringLiteral("B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号) ORDER BY A.") +
           sort + QLatin1Char(' ') + dir;
}

// Documents in several states with their hand-overs, entered in the order that gives
// 记录顺序: the latest hand-over of 202400010 is 王五, and one of its hand-overs has no
// reader.
bool seedCirculation(Connection &db)
{
    // Two of the four documents are there to be left out of the ended list: 202400012 has
    // hand-overs but is still in circulation, and 202400013 has ended but has no hand-over, so the
    // join finds no partner for it.
    const QString ended = Schema::kCirculationEnded;
    bool ok = addDocument(db, "202400010",
                          {{"来文时间", dt(2024, 3, 7)}, {"来文单位", "北京市"}, {"来文字号", "京1号"},
                           {"来文标题", "甲文件"}, {"处理状态", ended}}) &&
              addDocument(db, "202400011",
                          {{"来文时间", dt(2024, 3, 8)}, {"来文单位", "安徽省"}, {"来文字号", "皖2号"},
                           {"来文标题", "乙文件"}, {"处理状态", ended}}) &&
              addDocument(db, "202400012",
                          {{"来文时间", dt(2024, 3, 7)}, {"来文标题", "丙文件"}, {"处理状态", Schema::kInCirculation}}) &&
              addDocument(db, "202400013", {{"来文时间", dt(2024, 3, 7)}, {"处理状态", ended}});
    const QString c = Schema::kCirculation;
    // The && stops adding after the first row that fails, and the failure reaches the caller's
    // QVERIFY. The hand-overs of different documents are mixed on purpose, so the latest one of a
    // document is not simply the neighbour of its previous one.
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 7, 9)}, {"阅文人员", "张三"}});
    ok = ok && addRow(db, c, {{"登记号", "202400011"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 8, 10)}, {"阅文人员", "赵六"}});
    // The reader is left null. count(阅文人员) skips nulls, so 202400010 has three hand-overs but two
    // readers.
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "2"}, {"传阅时间", dt(2024, 3, 8, 8)}});
    ok = ok && addRow(db, c, {{"登记号", "202400012"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 8, 9)}, {"阅文人员", "孙七"}});
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "3"}, {"传阅时间", dt(2024, 3, 9, 14, 30)}, {"阅文人员", "王五"}});
    return ok;
}

} // namespace

// Qt Test calls the private slots in the order of declaration. A slot ending in _data fills a
// table, and the slot of the same name without the ending runs once for each of its rows, fetching
// them by column name with QFETCH. The tests that need a register build their own Store, so what
// one test or row writes is not seen by the next, and the tests can be run singly.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Dates as text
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

    // SQL text and LIKE
    void escapeKeyword_data();
    void escapeKeyword();
    void quotedName_data();
    void quotedName();
    void likeMatches_data();
    void likeMatches();
    void likeAgreesWithReference();
    void keywordSearch_data();
    void keywordSearch();

    // Access dialect
    void dateLiteralBounds_data();
    void dateLiteralBounds();
    void hashInsideQuotedText();
    void deleteStarFrom_data();
    void deleteStarFrom();
    void endedCirculationView_data();
    void endedCirculationView();
    void endedCirculationViewFields();
    void orderByCodePage936_data();
    void orderByCodePage936();
    void translatedText_data();
    void translatedText();
    void rejectedQuery_data();
    void rejectedQuery();

    // Recordset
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

    // Connection
    void connectToFile_data();
    void connectToFile();
    void connectionRoutine();
    void connectionRoutineFollowsProgramFolder();
    void severalConnections();
    void connectWaitsForAWriter();
    void damagedFile();

    // Shipped database
    void shippedTables_data();
    void shippedTables();
    void shippedAdminAccount();
    void shippedReportSettings();
    void shippedIndexes_data();
    void shippedIndexes();
    void createNeverOverwrites_data();
    void createNeverOverwrites();

    // Code page 936 order
    void compareCp936_data();
    void compareCp936();
};

// ---------------------------------------------------------------- dates as text

void RecordsTest::dateToText_data()
{
    // Parts that are zero are dropped from the end: midnight shows no time and 14:00 shows the
    // hour alone. A zero in front of a later part stays, so three seconds past nine reads 9时0分3秒.
    // Without that 0分 the text would leave a gap that the reader has to guess.
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << dt(2024, 3, 7) << "2024年3月7日";
    QTest::newRow("minutes") << dt(2024, 3, 7, 9, 5) << "2024年3月7日9时5分";
    QTest::newRow("hour only") << dt(2024, 3, 7, 14) << "2024年3月7日14时";
    QTest::newRow("seconds") << dt(2024, 3, 7, 9, 5, 3) << "2024年3月7日9时5分3秒";
    QTest::newRow("seconds, zero minutes") << dt(2024, 3, 7, 9, 0, 3) << "2024年3月7日9时0分3秒";
    QTest::newRow("seconds after midnight") << dt(2024, 3, 7, 0, 0, 3) << "2024年3月7日0时0分3秒";
    QTest::newRow("two-digit parts") << dt(2024, 12, 31, 23, 59, 59) << "2024年12月31日23时59分59秒";
    QTest::newRow("empty date") << DateText::emptyDate() << "100年1月1日";
}

// Checks both directions with one table, so toText may not drop anything that fromText would need
// to find the same second again.
void RecordsTest::dateToText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(DateText::toText(value), text);
    // Our own form reads back to the same date and time.
    QCOMPARE(DateText::fromText(text), value);
}

void RecordsTest::dateShownEmpty_data()
{
    // What counts as empty is decided by the year: dates before 1900 show as no text, and 1
    // January 1900 is the first day shown. The several kinds of missing date, the empty date, the
    // null date, a stored null and a stored day of 1899, thus look alike to the user although
    // their values differ.
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("display");
    QTest::newRow("empty date") << DateText::emptyDate() << "";
    QTest::newRow("null date") << DateText::nullDate() << "";
    QTest::newRow("stored null") << DateText::fromStorage(QString()) << "";
    QTest::newRow("stored 1899") << DateText::fromStorage("1899-12-30 00:00:00") << "";
    QTest::newRow("empty text read back") << DateText::fromText(QString()) << "";
    QTest::newRow("first day shown") << dt(1900, 1, 1) << "1900年1月1日";
    QTest::newRow("ordinary day") << dt(2024, 3, 7, 9, 5) << "2024年3月7日9时5分";
}

void RecordsTest::dateShownEmpty()
{
    // The two functions have to agree: showsEmpty is true exactly where the displayed text is
    // empty, so a caller may ask one without calling the other.
    QFETCH(QDateTime, value);
    QFETCH(QString, display);
    QCOMPARE(DateText::toDisplayText(value), display);
    QCOMPARE(DateText::showsEmpty(value), display.isEmpty());
}

void RecordsTest::dateFromTextNoDate_data()
{
    // Text that is not a date from its first to its last character gives the empty date. An
    // impossible day is not carried over into the next month, a readable beginning is not kept
    // when something follows it, and a missing part is not filled in.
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

void RecordsTest::dateFromTextNoDate()
{
    QFETCH(QString, text);
    QCOMPARE(DateText::fromText(text), DateText::emptyDate());
}

void RecordsTest::dateBoundText_data()
{
    // The form that filters put between the hashes of a date literal. The time is dropped, so a
    // bound made from it stands for the midnight that begins the day.
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("bound");
    QTest::newRow("no leading zeros") << dt(2024, 3, 7) << "2024-3-7";
    QTest::newRow("time dropped") << dt(2024, 3, 7, 9, 5, 3) << "2024-3-7";
    QTest::newRow("two-digit parts") << dt(2024, 12, 31) << "2024-12-31";
}

void RecordsTest::dateBoundText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, bound);
    QCOMPARE(DateText::boundText(value), bound);
}

void RecordsTest::dateStorage_data()
{
    // The stored form has fixed width and leading zeros, so comparing it as text gives the order
    // of time. The empty date keeps to this as well: its year is written 0100, which sorts before
    // 2024, whereas "100" would not sort by its value.
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("date") << dt(2024, 3, 7) << "2024-03-07 00:00:00";
    QTest::newRow("date and time") << dt(2024, 3, 7, 9, 5, 3) << "2024-03-07 09:05:03";
    QTest::newRow("empty date") << DateText::emptyDate() << "0100-01-01 00:00:00";
}

void RecordsTest::dateStorage()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, stored);
    QCOMPARE(DateText::toStorage(value), stored);
    QCOMPARE(DateText::fromStorage(stored), value);
}

void RecordsTest::skippedLocalHours_data()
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
    // Three zones with five texts each give fifteen rows. The expected texts are the same in all
    // three: a date and time is a clock reading here, and no zone may shift it, not even where the
    // local clocks skipped that hour.
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/Sao_Paulo"})
        for (const QStringList &c : cases)
            QTest::addRow("%s %s", zone, qPrintable(c[1])) << QByteArray(zone) << c[0] << c[1] << c[2];
}

void RecordsTest::skippedLocalHours()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, numeric);
    QFETCH(QString, stored);
    // Held in a named object until the test returns, so the work below, from parsing the text to
    // the reads through the database, is done under that zone.
    const InTimeZone inZone(zone);
    // The date text both ways.
    const QDateTime value = DateText::fromText(text);
    // Both spellings, with the Chinese signs and with hyphens and colons, must lead to the same
    // stored text. An hour moved by a clock change would show here at once, for example 03:30 in
    // place of 02:30.
    QCOMPARE(DateText::toStorage(value), stored);
    QCOMPARE(DateText::toStorage(DateText::fromText(numeric)), stored);
    QCOMPARE(DateText::toText(DateText::fromStorage(stored)), text);
    // The direct way from stored to displayed text has to give what the longer way through a
    // QDateTime gives.
    QCOMPARE(DateText::displayFromStorage(stored), text);
    // The date literal of a filter.
    QCOMPARE(JetDialect::translate("#" + numeric + "#"), "'" + stored + "'");

    // Written and read through a recordset; a range of that one minute finds that row only.
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "D1", {{"来文时间", value}}));
    // A second document far from the tested dates, so that a range that let everything through
    // would be noticed.
    QVERIFY(addDocument(s.db, "D2", {{"来文时间", dt(2000, 1, 1)}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 来文时间 from 收文登记表 where 登记号='D1'")));
    QCOMPARE(DateText::toText(rs.date(0)), text);
    // Reading a date and writing it back must not change it. If either direction moved the hour,
    // opening a document and saving it would alter the date a little each time.
    rs.setDate(0, rs.date(0), false); // written back unchanged
    QVERIFY(rs.update());
    QCOMPARE(readColumn(s.db, "select 来文时间 from 收文登记表 where 登记号='D1'", 0), QStringList{text});
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 where 来文时间>=#" + numeric + "# AND 来文时间<=#" + numeric +
                                  "#",
                        0),
             QStringList{"D1"});
}

// ---------------------------------------------------------------- SQL text and LIKE

void RecordsTest::escapeKeyword_data()
{
    // A wildcard is made harmless by putting it in brackets as a set of one: "%" becomes "[%]" and
    // "[" becomes "[[]". A closing bracket needs nothing, because outside a set it stands for
    // itself. The quote is doubled for another reason: the result is pasted into a quoted SQL
    // literal, where a single one would end the text.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("wildcards and bracket") << "5%_[x" << "5[%][_][[]x";
    QTest::newRow("caret") << "^" << "[^]";
    QTest::newRow("closing bracket unchanged") << "a]b" << "a]b";
    QTest::newRow("quote doubled") << "O'Brien" << "O''Brien";
    // The two treatments do not disturb each other: the quote is doubled for the SQL text and the
    // "%" bracketed for the matcher.
    QTest::newRow("quote and wildcard") << "'%" << "''[%]";
    QTest::newRow("other signs unchanged") << "*?#!" << "*?#!";
    QTest::newRow("ordinary text") << "关于2024年工作" << "关于2024年工作";
    QTest::newRow("empty") << "" << "";
}

void RecordsTest::escapeKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QString, escaped);
    QCOMPARE(SqlText::escapeKeyword(keyword), escaped);
}

void RecordsTest::quotedName_data()
{
    // A name goes between double quotes, so a double quote inside it is the one character that has
    // to be doubled. Single quotes, blanks and brackets mean nothing there and stay.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "收文登记表" << "\"收文登记表\"";
    QTest::newRow("double quote doubled") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("single quote and space kept") << "O'Brien x" << "\"O'Brien x\"";
    QTest::newRow("brackets kept") << "[x]" << "\"[x]\"";
}

void RecordsTest::quotedName()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(SqlText::quotedName(name), quoted);
}

void RecordsTest::likeMatches_data()
{
    // A pattern has to cover the whole text, which is why a search for a word puts "%" on both
    // sides. The rows with "*", "?" and "#" make sure that these wildcards of Access's own dialect
    // are taken literally.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("percent any run") << "a%c" << "abbbc" << true;
    QTest::newRow("percent empty run") << "a%c" << "ac" << true;
    QTest::newRow("percent alone on empty") << "%" << "" << true;
    QTest::newRow("underscore one char") << "a_c" << "abc" << true;
    QTest::newRow("underscore not zero chars") << "a_c" << "ac" << false;
    // One underscore stands for one character and not for one byte; 中 takes three bytes in UTF-8.
    QTest::newRow("underscore one Chinese char") << "_" << "中" << true;
    QTest::newRow("whole text must match") << "abc" << "abcd" << false;
    QTest::newRow("range") << "[a-c]1" << "b1" << true;
    QTest::newRow("range miss") << "[a-c]1" << "d1" << false;
    QTest::newRow("negated set") << "[!a-c]1" << "d1" << true;
    QTest::newRow("negated set miss") << "[!a-c]1" << "b1" << false;
    QTest::newRow("escaped percent") << "%[%]%" << "5%" << true;
    QTest::newRow("escaped percent is no wildcard") << "%[%]%" << "55" << false;
    QTest::newRow("escaped underscore") << "%[_]%" << "ab" << false;
    QTest::newRow("escaped bracket") << "%[[]%" << "x[y" << true;
    QTest::newRow("escaped caret") << "%[^]%" << "2^3" << true;
    QTest::newRow("escaped caret miss") << "%[^]%" << "23" << false;
    QTest::newRow("star is literal") << "*" << "x" << false;
    QTest::newRow("star matches itself") << "a*" << "a*" << true;
    QTest::newRow("question mark is literal") << "a?" << "ab" << false;
    QTest::newRow("hash is literal") << "#" << "1" << false;
    QTest::newRow("letter case exact") << "%ABC%" << "xabcx" << false;
    QTest::newRow("letter case same") << "%ABC%" << "xABCx" << true;
    QTest::newRow("Chinese inside") << "%文件%" << "关于文件的通知" << true;
    QTest::newRow("unclosed bracket is itself") << "a[b" << "a[b" << true;
    // The first "]" is a member of the set, as it comes directly after the opening bracket; the
    // second one closes it.
    QTest::newRow("closing bracket first in set") << "[]a]" << "]" << true;
    QTest::newRow("percent before a set") << "%[0-9]" << "abc7" << true;
    // Needs a second attempt: at the first a of "aabxabyc" the next character is another a, so
    // "ab" fails there and is found one place later. The second "%" then takes "xaby" and the
    // final c matches.
    QTest::newRow("percent needs a later retry") << "%ab%c" << "aabxabyc" << true;
    // Three underscores need three characters, however short the run of "%" is; "ab" has two.
    QTest::newRow("percent then underscore run") << "%___" << "ab" << false;
    // Many "%" against a long text that almost matches: these once took minutes.
    const QString as(2000, QLatin1Char('a'));
    QTest::newRow("many percent, no b") << "%a%a%a%a%a%a%b" << as << false;
    QTest::newRow("many percent, b last") << "%a%a%a%a%a%a%b" << as + "b" << true;
    // With "_" between the "%" each position of the text is a possible match, so there is no
    // letter that could cut the search short.
    QTest::newRow("percent and underscore, no b") << "%_%_%_%_%_%_%b" << as << false;
    QTest::newRow("percent and underscore, b last") << "%_%_%_%_%_%_%b" << as + "b" << true;
}

void RecordsTest::likeMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // Converted to UTF-32 so that one element is one character, also for those outside the basic
    // plane, which take two units in a QString.
    const std::u32string p = pattern.toStdU32String();
    const std::u32string t = text.toStdU32String();
    QCOMPARE(TextRules::likeMatches(p, t), matches);
}

void RecordsTest::likeAgreesWithReference()
{
    // Every short pattern over the wildcards and a few letters, against every short text.
    const std::vector<std::u32string> patterns = allTexts(U"ab%_[]!-", 5);
    // Eight signs up to length 5 give 37449 patterns and five signs up to length 4 give 781 texts,
    // about 29 million pairs. Five is just long enough for a whole range such as [a-b] or a
    // negated set such as [!ab]. The texts stay short, so the recursion of the reference costs
    // little; longer limits multiply the number of pairs quickly.
    const std::vector<std::u32string> texts = allTexts(U"ab[]-", 4);
    for (const auto &p : patterns)
        for (const auto &t : texts)
            if (TextRules::likeMatches(p, t) != referenceLike(p, 0, t, 0))
                QFAIL(qPrintable(QStringLiteral("pattern '%1', text '%2'")
                                     .arg(QString::fromStdU32String(p), QString::fromStdU32String(t))));
}

void RecordsTest::keywordSearch_data()
{
    // The signs with a special meaning, in LIKE or in SQL, find just the title that contains them.
    // Unescaped, a "%" would find the whole table.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent") << "%" << QStringList{"202400001"};
    QTest::newRow("percent after digit") << "5%" << QStringList{"202400001"};
    QTest::newRow("underscore") << "_" << QStringList{"202400002"};
    QTest::newRow("opening bracket") << "[" << QStringList{"202400003"};
    // Without escaping, "[0]" would be a set and match a plain 0, so 202400008 with its 2^10 would
    // be found too. Finding 202400003 alone shows that the brackets are searched for as they are.
    QTest::newRow("bracketed digit") << "[0]" << QStringList{"202400003"};
    QTest::newRow("caret") << "^" << QStringList{"202400008"};
    QTest::newRow("single quote") << "'" << QStringList{"202400004"};
    QTest::newRow("name with quote") << "O'Brien" << QStringList{"202400004"};
    // With the quotes left single this keyword would close the literal and add a condition of its
    // own. Doubled, it is a piece of text that no title contains.
    QTest::newRow("quote cannot widen the query") << "' or ''='" << QStringList{};
    QTest::newRow("star") << "*" << QStringList{"202400005"};
    QTest::newRow("question mark") << "?" << QStringList{"202400005"};
    QTest::newRow("hash") << "#" << QStringList{"202400005"};
    QTest::newRow("exclamation mark") << "!" << QStringList{"202400005"};
    QTest::newRow("same letter case") << "ABC" << QStringList{"202400006"};
    // The search is exact about letter case, unlike SQLite's built-in LIKE, which treats ASCII
    // letters of both cases alike.
    QTest::newRow("other letter case") << "abc" << QStringList{};
    QTest::newRow("Chinese") << "标题" << QStringList{"202400007"};
    // An empty keyword leaves the pattern "%%", which matches each title.
    QTest::newRow("empty keyword finds all")
        << "" << QStringList{"202400001", "202400002", "202400003", "202400004",
                             "202400005", "202400006", "202400007", "202400008"};
}

void RecordsTest::keywordSearch()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    Store s;
    QVERIFY(s.connected);
    const QList<QPair<QString, QString>> titles = {
        {"202400001", "增长5%的报告"},  {"202400002", "file_name说明"},        {"202400003", "数组[0]越界"},
        {"202400004", "O'Brien来函"},   {"202400005", "星号*问号?井号#叹号!"}, {"202400006", "Report ABC"},
        {"202400007", "普通标题"},      {"202400008", "幂2^10"},
    };
    for (const auto &[number, title] : titles)
        QVERIFY(addDocument(s.db, number, {{"来文标题", title}}));

    // Escaped once, outside the loop: the result is meant to stand between '% and %' in the
    // statement, and escaping it a second time would bracket the brackets.
    const QString kw = SqlText::escapeKeyword(keyword);
    // The lists write " like '%" and, in one view, " like'%".
    for (const QString &like : {QStringLiteral(" like '%"), QStringLiteral(" like'%")}) {
        const QString sql = QStringLiteral("select 登记号 from 收文登记表 where 来文标题") + like + kw +
                            QStringLiteral("%' ORDER BY 登记号 ASC");
        QCOMPARE(readColumn(s.db, sql, "登记号"), found);
    }
}

// ---------------------------------------------------------------- Access dialect

void RecordsTest::dateLiteralBounds_data()
{
    // The documents here are dated at midnight and a bound without a time is midnight too, so "<="
    // includes the end day. A document stored with a time of day would lie after the bound of its
    // own day.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("both end days included") << "2024-3-7" << "2024-3-9" << QStringList{"D02", "D03", "D04"};
    // As plain text "2024-3-10" sorts before "2024-3-8". The range works because the literal is
    // translated to the padded form, in which 08 comes before 10.
    QTest::newRow("two-digit day") << "2024-3-8" << "2024-3-10" << QStringList{"D03", "D04", "D05"};
    QTest::newRow("across a year") << "2023-12-31" << "2024-3-6" << QStringList{"D01", "D06"};
    QTest::newRow("one day") << "2024-3-7" << "2024-3-7" << QStringList{"D02"};
    QTest::newRow("leading zeros read too") << "2024-03-07" << "2024-03-09" << QStringList{"D02", "D03", "D04"};
    // One second past midnight already leaves out D02, so the time in a literal is not thrown
    // away.
    QTest::newRow("bound with a time") << "2024-3-7 0:00:01" << "2024-3-9" << QStringList{"D03", "D04"};
    QTest::newRow("reversed bounds") << "2024-3-9" << "2024-3-7" << QStringList{};
    // The empty date is a real stored value and lies inside this range. D08 holds null, and a
    // comparison with null is not true, so it is not found by a range of dates.
    QTest::newRow("empty date, never null") << "100-1-1" << "1899-12-31" << QStringList{"D07"};
}

void RecordsTest::dateLiteralBounds()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, found);
    Store s;
    QVERIFY(s.connected);
    const QList<QPair<QString, QDateTime>> days = {
        {"D01", dt(2024, 3, 6)},   {"D02", dt(2024, 3, 7)},   {"D03", dt(2024, 3, 8)}, {"D04", dt(2024, 3, 9)},
        {"D05", dt(2024, 3, 10)}, {"D06", dt(2023, 12, 31)}, {"D07", DateText::emptyDate()},
    };
    for (const auto &[number, day] : days)
        QVERIFY(addDocument(s.db, number, {{"来文时间", day}}));
    QVERIFY(addDocument(s.db, "D08")); // 来文时间 never written

    const QString sql = QStringLiteral("select 登记号 from 收文登记表 where 来文时间>=#") + from +
                        QStringLiteral("# AND 来文时间<=#") + to + QStringLiteral("# ORDER BY 登记号 ASC");
    QCOMPARE(readColumn(s.db, sql, "登记号"), found);
}

void RecordsTest::hashInsideQuotedText()
{
    // Hashes around a date are a literal outside quotes and ordinary characters inside them. The
    // statement must come back unchanged to the last character.
    const QString plain = QStringLiteral("select 登记号 from 收文登记表 where 来文标题='第#2024-3-7#号'");
    QCOMPARE(JetDialect::translate(plain), plain);

    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "第#2024-3-7#号"}, {"来文时间", dt(2024, 3, 7)}}));
    // The same title with another date: the first query has to find both, while the second, with a
    // date bound behind the quoted text, has to find this one alone.
    QVERIFY(addDocument(s.db, "202400002", {{"来文标题", "第#2024-3-7#号"}, {"来文时间", dt(2024, 3, 8)}}));
    QCOMPARE(readColumn(s.db, plain + QStringLiteral(" ORDER BY 登记号 ASC"), "登记号"),
             QStringList({"202400001", "202400002"}));
    // A literal and a date bound in the same statement: only the bound is translated.
    QCOMPARE(readColumn(s.db,
                        QStringLiteral("select 登记号 from 收文登记表 where 来文标题 like '%#2024-3-7#%' "
                                       "AND 来文时间>=#2024-3-8#"),
                        "登记号"),
             QStringList{"202400002"});
}

void RecordsTest::deleteStarFrom_data()
{
    // SQLite does not know "delete * from", so the translation has to take the star out, however
    // it is spaced and even with a comment before it. The form ends where the table name follows;
    // the third column names a table that must keep its rows.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("kept");
    QTest::newRow("circulation") << "delete * from " << Schema::kCirculation << Schema::kDocuments;
    QTest::newRow("documents") << "delete * from " << Schema::kDocuments << Schema::kCirculation;
    QTest::newRow("star against from") << "delete *from " << Schema::kCirculation << Schema::kDocuments;
    QTest::newRow("no blanks") << "delete*from " << Schema::kCirculation << Schema::kDocuments;
    QTest::newRow("capitals, wide blanks") << "DELETE  *\tFROM " << Schema::kDocuments << Schema::kCirculation;
    QTest::newRow("comment before the star") << "delete /* all */ * from " << Schema::kCirculation
                                             << Schema::kDocuments;
}

void RecordsTest::deleteStarFrom()
{
    QFETCH(QString, form);
    QFETCH(QString, emptied);
    QFETCH(QString, kept);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    // Both tables must have rows beforehand, or the comparisons after the delete would hold
    // without showing anything.
    const int keptBefore = countRows(s.db, QStringLiteral("select * from ") + kept);
    QVERIFY(keptBefore > 0);
    QVERIFY(countRows(s.db, QStringLiteral("select * from ") + emptied) > 0);

    QVERIFY(s.db.execute(form + emptied));
    QCOMPARE(countRows(s.db, QStringLiteral("select * from ") + emptied), 0);
    QCOMPARE(countRows(s.db, QStringLiteral("select * from ") + kept), keptBefore);
}

void RecordsTest::endedCirculationView_data()
{
    // A filter ends in "AND " because the query continues with a condition of its own. The sort
    // column is given without its alias.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("by number") << "" << "登记号" << "ASC" << QStringList{"202400010", "202400011"};
    QTest::newRow("by number, descending") << "" << "登记号" << "DESC" << QStringList{"202400011", "202400010"};
    // 安 (an) before 北 (bei), although 北 comes first in Unicode.
    QTest::newRow("by sender in pinyin order") << "" << "来文单位" << "ASC" << QStringList{"202400011", "202400010"};
    QTest::newRow("keyword") << "A.来文标题 like '%甲%' AND " << "登记号" << "ASC" << QStringList{"202400010"};
    QTest::newRow("date bounds")
        << "(A.来文时间>=#2024-3-8# AND A.来文时间<=#2024-3-8#) AND " << "登记号" << "ASC" << QStringList{"202400011"};
}

void RecordsTest::endedCirculationView()
{
    QFETCH(QString, filter);
    QFETCH(QString, sort);
    QFETCH(QString, dir);
    QFETCH(QStringList, found);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    QCOMPARE(readColumn(s.db, endedCirculationQuery(filter, sort, dir), "登记号"), found);
}

void RecordsTest::endedCirculationViewFields()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(endedCirculationQuery(QString(), "登记号", "ASC")));
    // Two of the four seeded documents are left: one was still in circulation and one had no
    // hand-over.
    QCOMPARE(rs.recordCount(), 2);

    const QStringList names = {"登记号", "来文时间", "来文单位", "来文字号", "来文标题", "最后传阅时间", "最后阅文人", "传阅人数"};
    // In line with the names above, 7 goes with the date columns, 3 with the count and 202 with
    // the texts. The types must also be right for a column under an alias, and for the count, an
    // expression for which SQLite has no declared type to offer.
    const QList<int> types = {202, 7, 202, 202, 202, 7, 202, 3};
    QCOMPARE(rs.fieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(rs.fieldName(i), names[i]);
        QCOMPARE(rs.fieldType(i), types[i]);
    }

    // The latest hand-over is the one entered last; the hand-over without a reader
    // does not count.
    QCOMPARE(rs.text("登记号"), QStringLiteral("202400010"));
    QCOMPARE(rs.text("最后阅文人"), QStringLiteral("王五"));
    QCOMPARE(rs.date("最后传阅时间"), dt(2024, 3, 9, 14, 30));
    // Three hand-overs were entered for this document, one of them without a reader.
    QCOMPARE(rs.integer("传阅人数"), 2);
    QCOMPARE(rs.text("来文单位"), QStringLiteral("北京市"));
    rs.moveNext();
    QCOMPARE(rs.text("登记号"), QStringLiteral("202400011"));
    QCOMPARE(rs.text("最后阅文人"), QStringLiteral("赵六"));
    QCOMPARE(rs.date("最后传阅时间"), dt(2024, 3, 8, 10));
    QCOMPARE(rs.integer("传阅人数"), 1);
    rs.moveNext();
    QVERIFY(rs.atEnd());
}

void RecordsTest::orderByCodePage936_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // ASCII first, then pinyin order (an, bei, chang, dong), then what code page 936 lacks.
    const QStringList ascending = {"123", "Zhejiang", "安徽省", "北京市", "长沙市", "东城区", "กรุงเทพ"};
    // Reversing gives the exact opposite order because the names are all different; two equal
    // names could come in either order.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("ascending") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 ASC" << ascending;
    QTest::newRow("descending") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 DESC" << descending;
    QTest::newRow("lower case keywords") << "select 单位名称 from 来文单位信息表 order by 单位名称 asc" << ascending;
    QTest::newRow("alias in the list") << "select 单位名称 as 名称 from 来文单位信息表 ORDER BY 单位名称 ASC" << ascending;
    QTest::newRow("sorted by the alias") << "select 单位名称 as 名称 from 来文单位信息表 ORDER BY 名称 DESC" << descending;
    // The first term is 0 for each row, so the order is decided by the second one. This shows that
    // the collation reaches the terms after the first.
    QTest::newRow("second sort term")
        << "select 单位名称 from 来文单位信息表 ORDER BY 单位编号*0 ASC, 单位名称 DESC" << descending;
    // The inner list ends at a parenthesis and not at a keyword. The collation has to be put
    // before it, or the statement would not parse.
    QTest::newRow("sort term closed by a parenthesis")
        << "select 单位名称 from 来文单位信息表 where 单位编号 in (select 单位编号 from 来文单位信息表 "
           "ORDER BY 单位名称 DESC) ORDER BY 单位名称 ASC"
        << ascending;
    QTest::newRow("comment after the term") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 -- 按名称\n DESC"
                                            << descending;
    // The quote in the comment must not be taken for the start of a text; if it were, the rest of
    // the statement would be passed over as quoted.
    QTest::newRow("comment with a quote") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 -- it's\n ASC"
                                          << ascending;
    QTest::newRow("block comment") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 /* 名称 */ DESC" << descending;
    // The collation belongs to the term, so it must come before the semicolon and not after it.
    QTest::newRow("trailing semicolon") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 ASC;" << ascending;
    // The order by code point that SQLite's BINARY gives for UTF-8: the Thai letters come before
    // the Chinese characters, and 东, 北, 安, 长 follow by their numbers. It differs from the list
    // above, so the row shows that a collation written in the query is not replaced.
    const QStringList unicode = {"123", "Zhejiang", "กรุงเทพ", "东城区", "北京市", "安徽省", "长沙市"};
    QTest::newRow("own collation kept")
        << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 COLLATE BINARY ASC" << unicode;
}

void RecordsTest::orderByCodePage936()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    Store s;
    QVERIFY(s.connected);
    // Added in an order that is none of the expected ones, so that rows returned as entered do not
    // pass for sorted ones.
    for (const char *name : {"东城区", "长沙市", "กรุงเทพ", "北京市", "Zhejiang", "安徽省", "123"})
        QVERIFY(addRow(s.db, Schema::kSenderUnits, {{"单位名称", name}}));
    QCOMPARE(readColumn(s.db, sql, 0), names);
}

void RecordsTest::translatedText_data()
{
    // Checks the translated text itself, so that misplaced words are seen even where SQLite would
    // accept them. Apart from the star, the date literals and the added collations, the statement
    // keeps its spelling, blanks and comments.
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("translated");
    QTest::newRow("delete star from") << "delete * from T" << "delete from T";
    QTest::newRow("delete star against from") << "delete *from T" << "delete from T";
    QTest::newRow("delete without blanks") << "delete*from T" << "delete from T";
    QTest::newRow("date literal") << "x>=#2024-3-7#" << "x>='2024-03-07 00:00:00'";
    // A year of two digits is left as it stands, because the century would be a guess. The hashes
    // then reach SQLite, which refuses the statement; rejectedQuery checks that end of it.
    QTest::newRow("two-digit year stays") << "x>=#24-1-1#" << "x>=#24-1-1#";
    QTest::newRow("term before asc") << "ORDER BY a ASC" << "ORDER BY a COLLATE CP936 ASC";
    // "nulls first" belongs to the sort term in the same way as ASC does, so the collation goes in
    // front of it. The row with a column called first shows the other side: there the word is the
    // term itself.
    QTest::newRow("term before nulls first") << "ORDER BY a nulls first" << "ORDER BY a COLLATE CP936 nulls first";
    QTest::newRow("desc nulls last, two terms")
        << "ORDER BY a DESC NULLS LAST, b" << "ORDER BY a COLLATE CP936 DESC NULLS LAST, b COLLATE CP936";
    QTest::newRow("column named first") << "ORDER BY first" << "ORDER BY first COLLATE CP936";
    QTest::newRow("line comment") << "ORDER BY a -- b\n" << "ORDER BY a COLLATE CP936 -- b\n";
    // The comma and the word limit inside the comment end nothing. The collation is put directly
    // after the term, before the comment.
    QTest::newRow("comment hides words") << "ORDER BY a /* , b limit */ DESC"
                                         << "ORDER BY a COLLATE CP936 /* , b limit */ DESC";
    // Decided for each term by itself: a keeps the collation it came with while b is given one.
    QTest::newRow("collation present") << "ORDER BY a COLLATE NOCASE, b" << "ORDER BY a COLLATE NOCASE, b COLLATE CP936";
    QTest::newRow("collation present, lower case") << "order by a collate binary desc" << "order by a collate binary desc";
    // A comma inside parentheses separates arguments and not sort terms, so the collation is added
    // once, behind the whole call.
    QTest::newRow("function term") << "ORDER BY max(a, b) DESC" << "ORDER BY max(a, b) COLLATE CP936 DESC";
    // Two lists, one inside the other, and both get the collation. The inner one ends at limit,
    // before its parenthesis closes.
    QTest::newRow("inner and outer lists")
        << "select (select x from t ORDER BY y limit 1) as z from u ORDER BY z"
        << "select (select x from t ORDER BY y COLLATE CP936 limit 1) as z from u ORDER BY z COLLATE CP936";
    QTest::newRow("quoted text untouched") << "where a='ORDER BY b' ORDER BY c"
                                           << "where a='ORDER BY b' ORDER BY c COLLATE CP936";
}

void RecordsTest::translatedText()
{
    QFETCH(QString, access);
    QFETCH(QString, translated);
    QCOMPARE(JetDialect::translate(access), translated);
}

void RecordsTest::rejectedQuery_data()
{
    // Each of these has to fail as a whole when it is opened. None may run in part or with a
    // guessed meaning, since an empty result is easier to notice than a wrong one.
    QTest::addColumn<QString>("sql");
    QTest::newRow("unknown sort column") << "select * from 收文登记表 ORDER BY 无此列 ASC";
    QTest::newRow("unbalanced quote") << "select * from 收文登记表 where 来文标题 like '%it's%' ORDER BY 登记号 ASC";
    QTest::newRow("unknown table") << "select * from 无此表";
    QTest::newRow("unknown column in a join")
        << "select A.登记号 from 收文登记表 as A,传阅登记表 as B WHERE A.无此列=B.登记号 ORDER BY A.登记号 ASC";
    QTest::newRow("no date in hashes") << "select * from 收文登记表 where 来文时间>=#abc#";
    QTest::newRow("empty text") << "";
    QTest::newRow("two-digit year") << "select * from 收文登记表 where 来文时间>=#24-1-1#";
    QTest::newRow("year of one digit") << "select * from 收文登记表 where 来文时间>=#1/2/24#";
    // The smallest year the rows of dateLiteralBounds use is 100, that of the empty date. 99 has
    // two digits and is refused like 24.
    QTest::newRow("year 99") << "select * from 收文登记表 where 来文时间<=#99-12-31 23:59:59#";
    // SQLite prepares one statement at a time and hands back the rest of the text. The rest has to
    // be noticed and the query refused; running the first part alone would hide that something was
    // left out.
    QTest::newRow("a second statement") << "select * from 收文登记表; delete from 收文登记表";
    QTest::newRow("a second statement after a comment")
        << "select * from 收文登记表 -- first\n; update 收文登记表 set 来文标题='x'";
}

void RecordsTest::rejectedQuery()
{
    QFETCH(QString, sql);
    Store s;
    QVERIFY(s.connected);
    // One document is stored so that a refused statement that did run after all would be seen at
    // the end of the test.
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "标题"}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(!rs.open(sql));
    QCOMPARE(rs.recordCount(), 0);
    QCOMPARE(rs.fieldCount(), 0);
    // After a failed open the recordset is an empty one: no rows, no fields and already at its
    // end, so a loop over it does nothing.
    QVERIFY(rs.atEnd());
    // The callers go on reading as if the query had run.
    rs.moveFirst();
    rs.moveNext();
    rs.moveLast();
    QCOMPARE(rs.text("登记号"), QString());
    QCOMPARE(rs.text(0), QString());
    QCOMPARE(rs.integer(0), 0);
    // Writing into a recordset without a row must not reach the database; update and remove then
    // report false instead of storing or deleting something.
    rs.setText("来文标题", "改");
    QVERIFY(!rs.update());
    QVERIFY(!rs.remove(Recordset::AllRows));
    // The same recordset then runs the next query normally, and nothing was changed.
    QVERIFY(rs.open(QStringLiteral("select 来文标题 from 收文登记表")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(0), QStringLiteral("标题"));
}

// ---------------------------------------------------------------- recordset

void RecordsTest::fieldNamesAndTypes_data()
{
    // The codes follow the declared column: 202 for ordinary text, 203 for the two long texts 来文摘要
    // and 拟办意见, 3 for whole numbers and 7 for dates. An alias changes the name but not the type.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("document columns")
        << "select 登记号,来文份数,来文时间,来文摘要,拟办意见,处理状态 from 收文登记表"
        << QStringList{"登记号", "来文份数", "来文时间", "来文摘要", "拟办意见", "处理状态"}
        << QList<int>{202, 3, 7, 203, 203, 202};
    QTest::newRow("aliases") << "select 来文份数 as 份数,来文页数 as 页数,来文时间 as 日期 from 收文登记表"
                             << QStringList{"份数", "页数", "日期"} << QList<int>{3, 3, 7};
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

void RecordsTest::fieldNamesAndTypes()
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
    QCOMPARE(rs.fieldCount(), names.size());
    QStringList gotNames;
    QList<int> gotTypes;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        gotNames << rs.fieldName(i);
        gotTypes << rs.fieldType(i);
        // Looking a field up by its name must lead back to the same position, aliases included.
        QCOMPARE(rs.fieldIndex(names[i]), i);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTypes, types);
    QCOMPARE(rs.fieldIndex(QStringLiteral("无此列")), -1);
}

void RecordsTest::typedReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    // A field can be read as text or as a number whatever its type. Text made of digits gives its
    // number, other text gives 0, a date as text gives the displayed form, and a column never
    // written gives an empty text and 0.
    QTest::newRow("text") << "登记号" << 0 << "202400001" << qint64(202400001);
    QTest::newRow("whole number") << "来文份数" << 1 << "3" << qint64(3);
    QTest::newRow("alias") << "页数" << 2 << "12" << qint64(12);
    QTest::newRow("text with quote") << "来文标题" << 3 << "关于'引号'的通知" << qint64(0);
    QTest::newRow("several lines") << "来文摘要" << 4 << "第一行\n第二行" << qint64(0);
    QTest::newRow("date") << "来文时间" << 5 << "2024年3月7日" << qint64(0);
    QTest::newRow("never written") << "来文单位" << 6 << "" << qint64(0);
}

void RecordsTest::typedReads()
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
    // Another document with a different number of copies. If the condition were ignored, the
    // record count would be 2.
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
    // The largest number in the table, 202400001, fits in 32 bits, so the narrowing cast does not
    // change the expectation.
    QCOMPARE(rs.integer(index), qint32(number));
    QCOMPARE(rs.real(index), double(number));
}

void RecordsTest::datesNeverWritten()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001", {{"来文时间", dt(2024, 3, 7)}, {"发文时间", DateText::emptyDate()}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 来文时间,发文时间,存档时间 from 收文登记表")));
    QCOMPARE(rs.date("来文时间"), dt(2024, 3, 7));
    // A date box left empty stores the empty date; a column never written reads as a
    // day before 1900. Both show as empty text.
    QCOMPARE(rs.date("发文时间"), DateText::emptyDate());
    QCOMPARE(DateText::toDisplayText(rs.date("发文时间")), QString());
    // For a null the test asks for a year before 1900 and not for a certain day, because that is
    // what decides whether a date is shown as empty.
    QVERIFY(rs.date("存档时间").date().year() < 1900);
    QCOMPARE(DateText::toDisplayText(rs.date(2)), QString());
    QCOMPARE(rs.text("存档时间"), QString());
}

void RecordsTest::moves()
{
    Store s;
    QVERIFY(s.connected);
    // Added out of order, so the sequence A1, A2, A3 below comes from the ORDER BY.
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
    QVERIFY(!rs.atEnd());
    rs.moveNext();
    QVERIFY(rs.atEnd());
    // Behind the last row there is no current row. Reading there gives an empty text and does not
    // repeat the last value.
    QCOMPARE(rs.text(0), QString());
    rs.moveNext(); // stays at the end
    QVERIFY(rs.atEnd());
    rs.moveFirst();
    QCOMPARE(rs.text(0), QStringLiteral("A1"));
    rs.moveLast();
    QCOMPARE(rs.text(0), QStringLiteral("A3"));
    // The count is that of the whole result and does not depend on the position.
    QCOMPARE(rs.recordCount(), 3);

    // The same recordset is opened again without being closed, and the new result takes the place
    // of the old one.
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表 where 登记号='无'")));
    QCOMPARE(rs.recordCount(), 0);
    // A query that finds nothing still knows its columns. A refused one has none, which is how the
    // two can be told apart afterwards.
    QCOMPARE(rs.fieldCount(), 1);
    rs.moveFirst();
    rs.moveLast();
    rs.moveNext();
    QVERIFY(rs.atEnd());
    QCOMPARE(rs.text(0), QString());
}

void RecordsTest::addNewStoresRows()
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
        rs.setDate("传阅时间", dt(2024, 3, 7, 9, 30), false);
        QVERIFY(rs.update());
        // The stored row is current, with the number the database gave it.
        QCOMPARE(rs.text("阅文人员"), QString::fromUtf8(reader));
        // Read from the row just stored, without opening the recordset again. The number does not
        // come from the caller, so it has to be fetched back after the insert.
        order << rs.bigInteger("记录顺序");
        QVERIFY(order.last() > 0);
    }
    // A later row gets a higher number. The query for ended circulation relies on this when it
    // takes max(记录顺序) as the latest hand-over.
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

void RecordsTest::writeDate_data()
{
    // dateOnly decides whether the time survives: 9:05:03 becomes midnight when it is set. For a
    // midnight value such as the empty date it makes no difference.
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

void RecordsTest::writeDate()
{
    QFETCH(bool, dateOnly);
    QFETCH(QDateTime, written);
    QFETCH(QDateTime, stored);
    QFETCH(QString, shown);
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    // No row matches, and adding works all the same: the query is needed for the table and its
    // columns.
    QVERIFY(rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='202400001'")));
    rs.addNew();
    rs.setText("登记号", "202400001");
    rs.setDate("传阅时间", written, dateOnly);
    QVERIFY(rs.update());
    // The value is checked right after update and again after reopening, so what the recordset
    // shows as current must be what was stored, with the time already dropped, and not what was
    // handed in.
    QCOMPARE(rs.date("传阅时间"), stored);
    rs.close();

    QVERIFY(rs.open(QStringLiteral("select 传阅时间 from 传阅登记表 where 登记号='202400001'")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.date(0), stored);
    QCOMPARE(DateText::toDisplayText(rs.date(0)), shown);
}

void RecordsTest::updateChangesOnlyThatRow_data()
{
    // The titles are listed in the order of the register numbers, with the changed one in its
    // place. The rows differ in how the current row was reached.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("key lookup") << "select * from 收文登记表 where 登记号='A2'" << 0
                                << QStringList{"t1", "改过", "t3"};
    QTest::newRow("after moving") << "select * from 收文登记表 ORDER BY 登记号 ASC" << 2
                                  << QStringList{"t1", "t2", "改过"};
    // The select names the table by an alias and leaves out 登记号. The right row has to be found
    // nevertheless, although its register number is not in the result.
    QTest::newRow("some columns, aliased table")
        << "select B.来文标题,B.来文份数 from 收文登记表 as B where B.登记号='A1'" << 0
        << QStringList{"改过", "t2", "t3"};
}

void RecordsTest::updateChangesOnlyThatRow()
{
    QFETCH(QString, sql);
    QFETCH(int, moves);
    QFETCH(QStringList, titles);
    Store s;
    QVERIFY(s.connected);
    // A1 gets the title t1, A2 gets t2 and A3 gets t3; each starts with one copy, so a change to a
    // neighbouring row shows in both columns.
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
    QStringList copies;
    // The number of copies must be 7 exactly where the title was changed, which shows that both
    // fields went to the same row.
    for (const QString &t : titles)
        copies << (t == QStringLiteral("改过") ? QStringLiteral("7") : QStringLiteral("1"));
    QCOMPARE(readColumn(s.db, "select 来文份数 from 收文登记表 ORDER BY 登记号 ASC", 0), copies);
}

void RecordsTest::removeScopes_data()
{
    // Scope 1 deletes the current row and scope 3 the rows of the whole result; 2 has to be
    // refused with nothing deleted. The expected numbers are those of the documents that remain.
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
    // The position does not limit this scope: the current row is the second of two, and the first
    // one goes as well.
    QTest::newRow("all rows of a filter, after moving")
        << "select 登记号 from 收文登记表 where 处理状态='新登记' ORDER BY 登记号 DESC" << 1 << 3
        << QStringList{"A2", "A4"} << true;
    QTest::newRow("all rows of the table") << "select * from 收文登记表" << 0 << 3 << QStringList{} << true;
    // Having nothing to delete counts as success, so a caller need not check for an empty result
    // first.
    QTest::newRow("all rows of an empty result")
        << "select * from 收文登记表 where 登记号='无'" << 0 << 3 << QStringList{"A1", "A2", "A3", "A4"} << true;
    QTest::newRow("scope of no meaning") << all << 0 << 2 << QStringList{"A1", "A2", "A3", "A4"} << false;
}

void RecordsTest::removeScopes()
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
    // The hand-over of A1 stays even when A1 itself is deleted; whoever removes a document has to
    // remove its hand-overs in a separate step.
    QCOMPARE(countRows(s.db, "select * from 传阅登记表"), 1);
}

void RecordsTest::removeWhileAdding()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "A1"));
    QVERIFY(addDocument(s.db, "A2"));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 ORDER BY 登记号 ASC")));
    // Two stored rows before the new one is begun, so a remove that hit a stored row would show in
    // the final list.
    QCOMPARE(rs.recordCount(), 2);
    rs.addNew();
    rs.setText("登记号", "A3");
    // Deleting the row being added drops that row; no stored row goes.
    QVERIFY(rs.remove(Recordset::CurrentRow));
    rs.update(); // nothing is left to store
    rs.close();
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 ORDER BY 登记号 ASC", 0), QStringList({"A1", "A2"}));
}

void RecordsTest::writeDateAsValue_data()
{
    // Three kinds of value for the same day. Without conversion they could reach the file in
    // different spellings, and the range filters, which compare the stored text, would miss some
    // of them.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("stored");
    QTest::newRow("date and time") << QVariant(dt(2024, 3, 7)) << dt(2024, 3, 7);
    QTest::newRow("date") << QVariant(QDate(2024, 3, 7)) << dt(2024, 3, 7);
    QTest::newRow("stored text form") << QVariant(QStringLiteral("2024-03-07 00:00:00")) << dt(2024, 3, 7);
}

void RecordsTest::writeDateAsValue()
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

void RecordsTest::connectionClosedUnderRecordset()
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
        Recordset pending;
        pending.bind(&other);
        QVERIFY(pending.open(QStringLiteral("select 登记号 from 收文登记表")));
        other.close();
        QVERIFY(!other.isConnected());
        QCOMPARE(pending.recordCount(), 1);
        QCOMPARE(pending.text(0), QStringLiteral("202400001"));
        // Opening over a closed connection fails and also clears the old result, so stale rows are
        // not taken for a new answer.
        QVERIFY(!pending.open(QStringLiteral("select 登记号 from 收文登记表")));
        QCOMPARE(pending.recordCount(), 0);
    }
    // The refresh: close, connect again, bind again, reload.
    s.db.close();
    QVERIFY(RecordStore::connect(s.db));
    // The recordset is bound again after the reconnect, as a refresh does, before it is opened.
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(0), QStringLiteral("202400001"));
}

void RecordsTest::addToLargeTable()
{
    Store s;
    QVERIFY(s.connected);
    constexpr int kRows = 3000;
    {
        // One transaction around the whole fill: otherwise each of the 3000 rows would be
        // committed to the file by itself, which takes far longer.
        QVERIFY(s.db.begin());
        Recordset rs;
        rs.bind(&s.db);
        rs.open(QStringLiteral("select * from 收文登记表"));
        for (int i = 0; i < kRows; ++i) {
            rs.addNew();
            // The counter is padded to five digits, so the numbers run from 202300000 to 202302999
            // and keep one length.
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

    // Exactly one row more than before: adding through a recordset that covers the whole table
    // neither replaces nor repeats a stored row.
    QCOMPARE(countRows(s.db, "select * from 收文登记表"), kRows + 1);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202400001'")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("来文标题"), QStringLiteral("新文件"));
    QCOMPARE(rs.date("来文时间"), dt(2024, 3, 7));
    QCOMPARE(readColumn(s.db, "select 来文标题 from 收文登记表 where 登记号='202302999'", 0),
             QStringList{"标题2999"});
}

void RecordsTest::uniqueRegistrationNumber()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "原件"}}));
    QVERIFY(addDocument(s.db, "202400002", {{"来文标题", "另件"}}));

    // A second row with the same number is refused.
    QVERIFY(!addDocument(s.db, "202400001", {{"来文标题", "重复"}}));
    // The refused row has left the first document as it was; the number was not taken over by the
    // later title.
    QCOMPARE(readColumn(s.db, "select 来文标题 from 收文登记表 where 登记号='202400001'", 0), QStringList{"原件"});

    // So is renumbering a row onto an existing number; the row stays as it was.
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202400002'")));
    // The change is held in the recordset until update, and it is there that the unique index
    // refuses it.
    rs.setText("登记号", "202400001");
    QVERIFY(!rs.update());
    rs.close();
    QCOMPARE(readColumn(s.db, "select 登记号 from 收文登记表 ORDER BY 登记号 ASC", 0),
             QStringList({"202400001", "202400002"}));

    // Rows without a number (appended by an import) do not collide with each other.
    QVERIFY(addRow(s.db, Schema::kDocuments, {{"来文标题", "无号一"}}));
    // SQLite's unique index regards nulls as different from each other. This holds because a field
    // that is not written stays null; two empty texts would collide.
    QVERIFY(addRow(s.db, Schema::kDocuments, {{"来文标题", "无号二"}}));
    QCOMPARE(countRows(s.db, "select * from 收文登记表 where 登记号 is null"), 2);
}

// ---------------------------------------------------------------- connection

void RecordsTest::connectToFile_data()
{
    // The files range from absent through empty and too short to full-sized but unreadable.
    // Connecting must fail for each of them without creating, changing or completing anything.
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("other password") << "other password";
    QTest::newRow("random bytes") << "random";
    // Sixteen bytes of the header that an unencrypted SQLite file begins with, its final zero
    // included, and 4080 random ones make 4096 bytes. The header alone must not be enough to pass
    // for a database.
    QTest::newRow("random bytes after a database header") << "header";
    QTest::newRow("short file") << "short";
    QTest::newRow("empty file") << "empty";
}

void RecordsTest::connectToFile()
{
    QFETCH(QString, kind);
    const QString password = QStringLiteral("35827146");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sw.mdb"));
    if (kind == QLatin1String("other password"))
        QVERIFY(records::SqlCipherEngine::createFile(path, QStringLiteral("12345678")));
    else if (kind == QLatin1String("random"))
        QVERIFY(writeFile(path, randomBytes(8192, 7)));
    else if (kind == QLatin1String("header"))
        QVERIFY(writeFile(path, QByteArray("SQLite format 3", 16) + randomBytes(4080, 11)));
    else if (kind == QLatin1String("short"))
        QVERIFY(writeFile(path, "0123456789"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(path, QByteArray()));
    // Remembered before connecting, since SQLite can create a missing file when it opens one. The
    // missing kind must still be missing afterwards.
    const bool existed = QFile::exists(path);
    const QByteArray before = fileBytes(path);

    Connection db;
    QVERIFY(!db.connect(path, password));
    QVERIFY(!db.isConnected());
    QCOMPARE(QFile::exists(path), existed);
    QCOMPARE(fileBytes(path), before);
    // Hidden files are counted too, so a journal or another helper file left by the failed attempt
    // would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existed ? 1 : 0);

    // Reading through a failed connection gives an empty result.
    Recordset rs;
    rs.bind(&db);
    QVERIFY(!rs.open(QStringLiteral("select * from 收文登记表")));
    QCOMPARE(rs.recordCount(), 0);

    // The same object connects once the password is right, so a failed attempt leaves behind
    // nothing that blocks the next one.
    if (kind == QLatin1String("other password")) {
        QVERIFY(db.connect(path, QStringLiteral("12345678")));
        QVERIFY(db.isConnected());
    }
}

void RecordsTest::connectionRoutine()
{
    {
        ProgramFolder folder;
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(db.isConnected());
        const QStringList tables = db.tables();
        // Compared as sets, because the order in which the tables are listed does not matter here.
        QCOMPARE(QSet<QString>(tables.begin(), tables.end()),
                 QSet<QString>({Schema::kDocuments, Schema::kCirculation, Schema::kUsers, Schema::kSenderUnits,
                                Schema::kReportInfo}));
        // The path is written with a backslash even where the folder itself uses slashes, as the
        // text is in the form of a Windows connection string.
        QCOMPARE(RecordStore::reportConnectionText(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder.path() +
                     QStringLiteral("\\data\\sw.mdb;User ID=admin;Password=;Jet OLEDB:Database Password=35827146"));
        db.close();
        QVERIFY(!db.isConnected());
        QVERIFY(RecordStore::connect(db)); // the refresh reconnects the same object

        // The file on disk may be spelt sw.MDB.
        db.close();
        // On a file system that distinguishes letter case, sw.mdb no longer exists after this, so
        // the routine has to look for the other spelling.
        QVERIFY(QFile::rename(folder.databasePath(), folder.path() + QStringLiteral("/data/sw.MDB")));
        QVERIFY(RecordStore::connect(db));
        QCOMPARE(countRows(db, "select * from 用户信息表"), 1);

        // The password comes from the settings file; another one does not open the file.
        db.close();
        folder.writeSettings("[database]\npassword=11111111\n");
        QVERIFY(!RecordStore::connect(db));

        // The report's connection text carries a password with ";", "=" and quotes whole.
        const QString odd = QStringLiteral("a;b=c\"d'e;");
        ConnectionText::Parts parts;
        // The password comes last in the text and everything behind its "=" belongs to it.
        // Splitting at each semicolon would cut this one off after its first letter.
        QVERIFY(ConnectionText::parse(QStringLiteral("Provider=x;Data Source=") + folder.path() +
                                          QStringLiteral("\\data\\sw.mdb;Jet OLEDB:Database Password=") + odd,
                                      &parts));
        QCOMPARE(parts.password, odd);
        // The backslashes have become slashes, and the file name is the one found on disk after
        // the renaming above, although the text says sw.mdb.
        QCOMPARE(parts.file, folder.path() + QStringLiteral("/data/sw.MDB"));
    }
    {
        ProgramFolder folder(ProgramFolder::NoDatabase);
        Connection db;
        QVERIFY(!RecordStore::connect(db));
        QVERIFY(!db.isConnected());
        // A connection to a missing database must not leave a new empty one behind, which would
        // look like a register that had lost its documents.
        QVERIFY(QDir(folder.path() + QStringLiteral("/data")).isEmpty());
    }
}

void RecordsTest::connectionRoutineFollowsProgramFolder()
{
    ProgramFolder first;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(addDocument(db, "202400001"));
    }
    ProgramFolder second; // the program now runs from here
    Connection db;
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(countRows(db, "select * from 收文登记表"), 0);
    // Pointing back at the first folder shows that the path is worked out anew at each connection.
    // The object is still connected to the second file at that moment, and connecting again has to
    // move it over.
    Paths::setProgramFolder(first.path());
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(countRows(db, "select * from 收文登记表"), 1);
}

// The engine's text of the failure stays on the connection until the next failure.
void RecordsTest::lastErrorNamesTheFailure()
{
    Store s;
    QVERIFY(s.connected);
    QCOMPARE(s.db.lastError(), QString());
    QVERIFY(addDocument(s.db, "202400001"));
    QVERIFY(!addDocument(s.db, "202400001"));
    // The engine's own wording is kept, with the name of the column, so a message can say what
    // went wrong and where.
    QVERIFY2(s.db.lastError().contains(QStringLiteral("UNIQUE")), qPrintable(s.db.lastError()));
    QVERIFY(s.db.lastError().contains(QStringLiteral("登记号")));

    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(!rs.open(QStringLiteral("select * from 无此表")));
    QVERIFY2(s.db.lastError().contains(QStringLiteral("无此表")), qPrintable(s.db.lastError()));
    QVERIFY(!s.db.execute(QStringLiteral("delete * from 无此表二")));
    // The second missing table has the longer name on purpose: it contains the first name, so
    // checking for the shorter one could not tell a new message from the old.
    QVERIFY(s.db.lastError().contains(QStringLiteral("无此表二")));

    Connection wrong;
    // A file that does not open has to leave a text as well, although no statement was run by the
    // caller.
    QVERIFY(!wrong.connect(s.folder.databasePath(), QStringLiteral("wrong")));
    QVERIFY(!wrong.lastError().isEmpty());
}

// A connection made while another one is committing waits for it instead of failing,
// the check of the key included.
void RecordsTest::connectWaitsForAWriter()
{
    Store s;
    QVERIFY(s.connected);
    // In SQLite's rollback-journal mode an exclusive transaction keeps out readers too. The new
    // connection has to read the file to check its key, so it meets the lock at its very first
    // step.
    QVERIFY(s.db.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(addDocument(s.db, "202400001"));
    // The commit must come from another thread, since this one is busy connecting. s.db is not
    // touched here again until the thread has been joined.
    std::thread writer([&s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        s.db.commit();
    });
    Connection late;
    const bool connected = RecordStore::connect(late);
    // Joined before the result is checked. A failing QVERIFY2 returns from the function at once,
    // and destroying a std::thread that has not been joined ends the whole program.
    writer.join();
    QVERIFY2(connected, qPrintable(late.lastError()));
    // The new connection waited for the commit, so it sees the row that the transaction added.
    QCOMPARE(countRows(late, "select * from 收文登记表"), 1);
}

void RecordsTest::severalConnections()
{
    Store s; // the main window's connection
    QVERIFY(s.connected);
    Recordset main;
    main.bind(&s.db);
    QVERIFY(main.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(main.recordCount(), 0);
    {
        // A dialog saves while the main window's result stays open and is read again.
        Connection dialog;
        QVERIFY(RecordStore::connect(dialog));
        // The dialog's document stays uncommitted while the main connection reads, so that reading
        // has to succeed and still find nothing.
        QVERIFY(dialog.begin());
        QVERIFY(addDocument(dialog, "202400001"));
        Recordset reading;
        reading.bind(&s.db);
        QVERIFY(reading.open(QStringLiteral("select 登记号 from 收文登记表")));
        QCOMPARE(reading.recordCount(), 0);
        QVERIFY(dialog.commit()); // the main connection's reads hold nothing
    }
    QCOMPARE(main.recordCount(), 0); // the last result stays until the refresh
    s.db.close();
    RecordStore::connect(s.db);
    main.bind(&s.db);
    QVERIFY(main.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(main.recordCount(), 1);
}

// ---------------------------------------------------------------- shipped database

void RecordsTest::shippedTables_data()
{
    // These expectations describe the database as it is delivered. Names and order are both
    // compared.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("documents") << Schema::kDocuments << kDocumentColumns;
    QTest::newRow("circulation") << Schema::kCirculation << kCirculationColumns;
    QTest::newRow("accounts") << Schema::kUsers << QStringList{"用户编号", "用户名称", "用户密码", "所在单位", "所在部门"};
    QTest::newRow("sender units") << Schema::kSenderUnits << QStringList{"单位编号", "单位名称"};
    QTest::newRow("report settings") << Schema::kReportInfo << QStringList{"处理笺标题"};
}

void RecordsTest::shippedTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    Store s;
    QVERIFY(s.connected);
    // Checked along with each table: a sixth one would fail here even if the five expected ones
    // were right.
    QCOMPARE(s.db.tables().size(), 5);
    QCOMPARE(s.db.columnsOf(table), columns);
    // The recordset lists the columns in the same order.
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from ") + table));
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    QCOMPARE(names, columns);
}

void RecordsTest::shippedAdminAccount()
{
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 用户信息表")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("用户名称"), Schema::kAdministrator);
    QVERIFY(rs.integer("用户编号") > 0);
    const QString stored = rs.text("用户密码");
    // The prefix has ten characters, and the message on failure shows just that many, so the rest
    // of the stored value does not get into the test log.
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored.left(10)));
    QVERIFY(PasswordHash::matches(stored, QStringLiteral("kelup")));
    QVERIFY(!PasswordHash::matches(stored, QStringLiteral("Kelup")));
    // The account has a password, so an empty entry has to be refused.
    QVERIFY(!PasswordHash::matches(stored, QString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("kelup"), QStringLiteral("kelup"))); // plain text is no hash
}

void RecordsTest::shippedReportSettings()
{
    Store s;
    QVERIFY(s.connected);
    const QStringList titles = readColumn(s.db, "select 处理笺标题 from 报表信息", 0);
    QCOMPARE(titles.size(), 1);
    // The form needs a heading from the first day, so a title of blanks would not do. The tables
    // for documents, hand-overs and sender units start empty.
    QVERIFY(!titles.first().trimmed().isEmpty());
    QCOMPARE(countRows(s.db, "select * from 收文登记表"), 0);
    QCOMPARE(countRows(s.db, "select * from 传阅登记表"), 0);
    QCOMPARE(countRows(s.db, "select * from 来文单位信息表"), 0);
}

void RecordsTest::shippedIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("unique");
    QTest::newRow("documents by number") << Schema::kDocuments << QStringList{"登记号"} << true;
    // The order of the columns is part of the expectation: with the document first and 记录顺序
    // second, the latest hand-over of one document can be looked up in the index without going
    // through the others.
    QTest::newRow("hand-overs by document") << Schema::kCirculation << QStringList{"登记号", "记录顺序"} << false;
}

void RecordsTest::shippedIndexes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(bool, unique);
    Store s;
    QVERIFY(s.connected);
    // The indexes as the engine's own catalogue lists them.
    Recordset list;
    list.bind(&s.db);
    QVERIFY(list.open(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table)));
    bool found = false;
    const int n = list.recordCount();
    // Both the counter and the recordset move on in the loop header; the search ends with the
    // first index that has the wanted columns.
    for (int i = 0; i < n && !found; ++i, list.moveNext()) {
        Recordset info;
        info.bind(&s.db);
        QVERIFY(info.open(QStringLiteral("PRAGMA index_info(\"%1\")").arg(list.text("name"))));
        QStringList cols;
        for (int k = info.recordCount(); k > 0; --k, info.moveNext())
            cols << info.text("name");
        // Compared as ordered lists, so an index with the same columns the other way round does
        // not count.
        if (cols == columns) {
            found = true;
            QCOMPARE(list.integer("unique") != 0, unique);
        }
    }
    QVERIFY2(found, qPrintable(columns.join(QLatin1Char(','))));
}

void RecordsTest::createNeverOverwrites_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("a database in use") << true;
    QTest::newRow("some other file") << false;
}

void RecordsTest::createNeverOverwrites()
{
    QFETCH(bool, database);
    const QString password = QStringLiteral("35827146");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sw.mdb"));
    if (database) {
        QVERIFY(ShippedDatabase::create(path, password));
        // Closed at the end of this block, so the added document is in the file before its bytes
        // are taken for the comparison.
        Connection db;
        QVERIFY(db.connect(path, password));
        QVERIFY(addDocument(db, "202400001"));
    } else {
        QVERIFY(writeFile(path, "not a database"));
    }
    const QByteArray before = fileBytes(path);

    QVERIFY(!ShippedDatabase::create(path, password));
    QCOMPARE(fileBytes(path), before);
    // Equal bytes already show that the file was left alone; opening it once more shows that it is
    // still a working register with its document.
    if (database) {
        Connection db;
        QVERIFY(db.connect(path, password));
        QCOMPARE(countRows(db, "select * from 收文登记表"), 1);
    }
    // A file that cannot be written leaves nothing behind.
    const QString nowhere = dir.filePath(QStringLiteral("missing/sw.mdb"));
    QVERIFY(!ShippedDatabase::create(nowhere, password));
    QVERIFY(!QFile::exists(nowhere));
}

// ---------------------------------------------------------------- code page 936 order

void RecordsTest::compareCp936_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Code page 936 stores its common characters in pinyin order, so comparing their bytes sorts
    // them by sound: 安 is B0 B2, 北 is B1 B1, 长 is B3 A4 and 东 is B6 AB.
    QTest::newRow("an before bei") << "安" << "北" << -1;
    QTest::newRow("bei before chang") << "北" << "长" << -1;
    QTest::newRow("chang before dong") << "长" << "东" << -1;
    QTest::newRow("digit before Chinese") << "9" << "安" << -1;
    QTest::newRow("letter before Chinese") << "z" << "啊" << -1;
    // Capitals come before small letters, as B is 42 and a is 61 in hexadecimal. This is not the
    // order of a dictionary.
    QTest::newRow("ASCII by byte") << "B" << "a" << -1;
    QTest::newRow("prefix first") << "北京" << "北京市" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("outside the code page after Chinese") << "ก" << "齄" << 1;
    QTest::newRow("Hangul outside the code page") << "한" << "安" << 1;
    QTest::newRow("outside the basic plane") << "😀" << "安" << 1;
    // Characters the code page lacks need an order among themselves too, or the result of a sort
    // would not be settled: U+0E01 comes before U+D55C.
    QTest::newRow("outside ones by code point") << "ก" << "한" << -1;
    // The full-width letter belongs to the code page as a two-byte character, so it sorts behind
    // the plain ASCII letters, even behind Z.
    QTest::newRow("full-width letter after ASCII") << "Ａ" << "Z" << 1;
    QTest::newRow("letter case differs") << "A" << "a" << -1;
    // Blanks at the end count, so two names that look alike on screen are still different and have
    // a fixed order.
    QTest::newRow("trailing blank differs") << "安 " << "安" << 1;
    QTest::newRow("equal") << "安徽省" << "安徽省" << 0;
}

void RecordsTest::compareCp936()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // Named variables, because the comparison is given pointers into these arrays; they have to
    // live until both calls are done.
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    QCOMPARE(sign(TextRules::compareCp936({ua.constData(), size_t(ua.size())}, {ub.constData(), size_t(ub.size())})),
             order);
    // The same pair the other way round has to give the opposite sign. A sort or an index built on
    // a comparison that broke this rule could misplace rows.
    QCOMPARE(sign(TextRules::compareCp936({ub.constData(), size_t(ub.size())}, {ua.constData(), size_t(ua.size())})),
             -order);
}

// A filled register whose file then has 8 bytes flipped in its middle, as a failing
// disk leaves it: the damage is found by the first statement that reads there, told
// once, and from then on nothing is written to the file by any connection.
void RecordsTest::damagedFile()
{
    // About the order of the steps: fill, close, copy, damage, then read. The fill runs in one
    // transaction with 240 hexadecimal characters per summary, so the file is large enough for its
    // middle to lie well behind the first page, which connecting has to be able to read.
    Store s;
    QVERIFY(s.connected);
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
        "INSERT INTO 收文登记表 (登记号,来文标题,来文摘要,处理状态) SELECT printf('%09d', 202500000+i), "
        "'标题'||i, hex(randomblob(120)), '新登记' FROM n");
    QVERIFY(s.db.begin() && s.db.engine()->run(fill) && s.db.commit());
    // Closed before the file is copied and changed, so that the copy is complete and no open
    // connection holds older pages.
    s.db.close();
    const QString path = Paths::databaseFile();
    const QString intact = path + QStringLiteral(".intact");
    QVERIFY(QFile::copy(path, intact));
    QByteArray bytes = fileBytes(path);
    // XOR with a value other than zero changes each of the eight bytes, whatever it was. SQLCipher
    // guards its pages with a check value by default, so even so small a change is noticed when
    // the page is read.
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(bytes[bytes.size() / 2 + i] ^ 0x5A);
    QVERIFY(writeFile(path, bytes));

    int told = 0;
    // The listener belongs to the class and not to one connection, and it holds a reference to the
    // local counter. It has to be taken away again before the test returns.
    Connection::setDamageListener([&told] { ++told; });
    Connection db;
    QVERIFY(RecordStore::connect(db)); // the file's first page is sound
    QVERIFY(!db.damaged());
    // The reading breaks off at the damaged page, so fewer than the 3000 rows arrive. The caller
    // sees no more than a shorter result, which is why the connection keeps a separate mark.
    QVERIFY(countRows(db, QStringLiteral("select * from 收文登记表")) < 3000);
    QVERIFY(db.damaged());
    QCOMPARE(told, 1);

    // Every connection of the program knows; nothing is written, nothing told twice.
    Connection other;
    // A new connection has read nothing damaged itself and still reports the damage at once: what
    // is known about the file is shared. Connecting and reading stay possible while adding,
    // deleting and beginning a transaction are refused.
    QVERIFY(RecordStore::connect(other));
    QVERIFY(other.damaged());
    QVERIFY(!addDocument(other, QStringLiteral("202699999")));
    QVERIFY(!other.execute(QStringLiteral("delete * from 传阅登记表")));
    QVERIFY(!other.begin());
    countRows(other, QStringLiteral("select * from 收文登记表"));
    QCOMPARE(told, 1);
    other.close();
    db.close();
    // Compared with the bytes as damaged above: neither the refused writes nor the closing of both
    // connections has changed the file.
    QCOMPARE(fileBytes(path), bytes);

    // The whole-file check a backup makes: the intact copy passes; a damaged copy fails
    // even when nothing has read the damaged part yet.
    const QString password = Settings::databasePassword();
    Connection sound;
    QVERIFY(sound.connect(intact, password));
    QVERIFY(sound.checkWholeFile());
    // The mark belongs to one file: this copy is free of it although the register itself is known
    // to be damaged.
    QVERIFY(!sound.damaged());
    // Written under a new name, because the first file is already marked. This one has the same
    // damage but nothing has come upon it yet.
    const QString second = path + QStringLiteral(".second");
    QVERIFY(writeFile(second, bytes));
    Connection unread;
    QVERIFY(unread.connect(second, password));
    QVERIFY(!unread.damaged());
    QVERIFY(!unread.checkWholeFile());
    QVERIFY(unread.damaged());
    // Two files were found damaged, so the listener was called twice in all; the whole-file check
    // reports in the same way as an ordinary read.
    QCOMPARE(told, 2);
    // The counter it refers to ends with this function; a later report of damage would otherwise
    // write through a dangling reference.
    Connection::setDamageListener(nullptr);
}

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
