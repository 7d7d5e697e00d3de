// The Access-dialect texts of the windows translated for the embedded engine and run on it.
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/text/date_text.h"
#include "records/text/jet_dialect.h"
#include "records/text/pg_dialect.h"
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

namespace {

// The main list of documents whose circulation has ended, around a filter and a sort
// column: each document with its latest hand-over and its number of readers.
QString endedCirculationQuery(const QString &filter, const QString &sort, const QString &dir)
{
    // The filter lands between two conditions, so it has to be empty or end with "AND ", as in
    // "A.来文标题 like '%甲%' AND ". The sort column goes right behind "A.", so it must be a bare
    // column of 收文登记表. The subquery on max(C.记录顺序) keeps one hand-over per document, the one with
    // the highest sequence, and count(阅文人员) skips hand-overs whose reader is null.
    return QStringLiteral(
               "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间 as 最后传阅时间,"
               "B.阅文人员 as 最后阅文人,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) as 传阅人数 "
               "from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='传阅结束' AND ") +
           filter +
           QStringLiteral("B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号) ORDER BY A.") +
           sort + QLatin1Char(' ') + dir;
}

} // namespace

// Checks the translation in two ways: some tests compare the translated text alone, others run
// Access-dialect statements on a fresh Store and compare the rows. Qt Test calls each private slot
// and feeds it the rows of the slot with the same name plus _data, so the two have to be renamed
// together and the column names given there must match the QFETCH names. The stores are local to
// each test call, so no row of data depends on an earlier one.
class DialectTest : public QObject {
    Q_OBJECT

private slots:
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
    void orderTermsOnBothEngines_data();
    void orderTermsOnBothEngines();
    void rejectedQuery_data();
    void rejectedQuery();
};

// The bounds are written without the hashes, which the test adds. D08, whose date is never
// written, is missing from each expected list: a document without a date must not fall into a
// range.
void DialectTest::dateLiteralBounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("found");
    // The upper bound stands for midnight at the start of its day. D04 is stored at 2024-03-09
    // 00:00:00 and so still meets <=, while D05 of the 10th does not.
    QTest::newRow("both end days included") << "2024-3-7" << "2024-3-9" << QStringList{"D02", "D03", "D04"};
    // Compared as typed, "2024-3-10" would sort before "2024-3-8" and the range would be empty.
    // The padded forms 2024-03-08 and 2024-03-10 compare in date order.
    QTest::newRow("two-digit day") << "2024-3-8" << "2024-3-10" << QStringList{"D03", "D04", "D05"};
    // The result is sorted by number, not by date, so D01 of March 2024 comes before D06 of
    // December 2023.
    QTest::newRow("across a year") << "2023-12-31" << "2024-3-6" << QStringList{"D01", "D06"};
    QTest::newRow("one day") << "2024-3-7" << "2024-3-7" << QStringList{"D02"};
    QTest::newRow("leading zeros read too") << "2024-03-07" << "2024-03-09" << QStringList{"D02", "D03", "D04"};
    // One second past midnight is enough to drop D02, which shows that the time in a literal is
    // kept and not cut to the day.
    QTest::newRow("bound with a time") << "2024-3-7 0:00:01" << "2024-3-9" << QStringList{"D03", "D04"};
    QTest::newRow("reversed bounds") << "2024-3-9" << "2024-3-7" << QStringList{};
    // A year of three digits is still accepted as a date, unlike the two-digit years in
    // rejectedQuery_data. The range ends in 1899, before the six ordinary dates, so only the
    // stored empty date D07 can match.
    QTest::newRow("empty date, never null") << "100-1-1" << "1899-12-31" << QStringList{"D07"};
}

void DialectTest::dateLiteralBounds()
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

    // The explicit order by number fixes the sequence of the rows, since readColumn's list is
    // compared item by item.
    const QString sql = QStringLiteral("select 登记号 from 收文登记表 where 来文时间>=#") + from +
                        QStringLiteral("# AND 来文时间<=#") + to + QStringLiteral("# ORDER BY 登记号 ASC");
    QCOMPARE(readColumn(s.db, sql, "登记号"), found);
}

void DialectTest::hashInsideQuotedText()
{
    // The statement has no date literal outside the quotes, no ORDER BY and no star to drop, so
    // the translation has to give back exactly the same text.
    const QString plain = QStringLiteral("select 登记号 from 收文登记表 where 来文标题='第#2024-3-7#号'");
    QCOMPARE(JetDialect::translate(plain), plain);

    Store s;
    QVERIFY(s.connected);
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "第#2024-3-7#号"}, {"来文时间", dt(2024, 3, 7)}}));
    QVERIFY(addDocument(s.db, "202400002", {{"来文标题", "第#2024-3-7#号"}, {"来文时间", dt(2024, 3, 8)}}));
    // Both titles hold the hashes and only the dates differ. If the quoted #2024-3-7# were
    // rewritten, the comparison would look for another title and find neither document.
    QCOMPARE(readColumn(s.db, plain + QStringLiteral(" ORDER BY 登记号 ASC"), "登记号"),
             QStringList({"202400001", "202400002"}));
    // A literal and a date bound in the same statement: only the bound is translated.
    QCOMPARE(readColumn(s.db,
                        QStringLiteral("select 登记号 from 收文登记表 where 来文标题 like '%#2024-3-7#%' "
                                       "AND 来文时间>=#2024-3-8#"),
                        "登记号"),
             QStringList{"202400002"});
}

// Each form ends just behind "from " because the test appends the table name. The forms vary the
// blanks, the case and a comment around the star, all of which must lead to the same plain delete;
// the third column names the table that has to stay untouched.
void DialectTest::deleteStarFrom_data()
{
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

void DialectTest::deleteStarFrom()
{
    QFETCH(QString, form);
    QFETCH(QString, emptied);
    QFETCH(QString, kept);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    // Both tables must hold rows beforehand. Otherwise the counts after the delete would agree
    // even if the statement had done nothing or had emptied the wrong table.
    const int keptBefore = countRows(s.db, QStringLiteral("select * from ") + kept);
    QVERIFY(keptBefore > 0);
    QVERIFY(countRows(s.db, QStringLiteral("select * from ") + emptied) > 0);

    QVERIFY(s.db.execute(form + emptied));
    QCOMPARE(countRows(s.db, QStringLiteral("select * from ") + emptied), 0);
    QCOMPARE(countRows(s.db, QStringLiteral("select * from ") + kept), keptBefore);
}

// Expected rows rely on what seedCirculation enters: two documents with ended circulation,
// 202400010 and 202400011. Any other seeded document has to be left out by the query's own
// conditions.
void DialectTest::endedCirculationView_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("by number") << "" << "登记号" << "ASC" << QStringList{"202400010", "202400011"};
    QTest::newRow("by number, descending") << "" << "登记号" << "DESC" << QStringList{"202400011", "202400010"};
    // 安 (an) before 北 (bei), although 北 comes first in Unicode.
    QTest::newRow("by sender in pinyin order") << "" << "来文单位" << "ASC" << QStringList{"202400011", "202400010"};
    // The trailing "AND " belongs to the filter, since the query text continues with its next
    // condition straight after it.
    QTest::newRow("keyword") << "A.来文标题 like '%甲%' AND " << "登记号" << "ASC" << QStringList{"202400010"};
    // Equal bounds select a single day, and the parentheses keep the pair together ahead of the
    // joining AND.
    QTest::newRow("date bounds")
        << "(A.来文时间>=#2024-3-8# AND A.来文时间<=#2024-3-8#) AND " << "登记号" << "ASC" << QStringList{"202400011"};
}

void DialectTest::endedCirculationView()
{
    QFETCH(QString, filter);
    QFETCH(QString, sort);
    QFETCH(QString, dir);
    QFETCH(QStringList, found);
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    // Runs the whole window query, so the join, the correlated subqueries, the date literals and
    // the sort collation are tested together and not one at a time.
    QCOMPARE(readColumn(s.db, endedCirculationQuery(filter, sort, dir), "登记号"), found);
}

void DialectTest::endedCirculationViewFields()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(endedCirculationQuery(QString(), "登记号", "ASC")));
    QCOMPARE(rs.recordCount(), 2);

    const QStringList names = {"登记号", "来文时间", "来文单位", "来文字号", "来文标题", "最后传阅时间", "最后阅文人", "传阅人数"};
    // Type codes the callers see, in the order of the select list: 202 for the text columns, 7 for
    // the two dates and 3 for the count. The last two dates and counts come from an alias and a
    // subquery, so their types have to survive without a plain column name behind them.
    const QList<int> types = {202, 7, 202, 202, 202, 7, 202, 3};
    // Checked before the loop so that an index taken from names is valid in the recordset; names
    // and types must stay equally long.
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
    QCOMPARE(rs.integer("传阅人数"), 2);
    QCOMPARE(rs.text("来文单位"), QStringLiteral("北京市"));
    rs.moveNext();
    QCOMPARE(rs.text("登记号"), QStringLiteral("202400011"));
    QCOMPARE(rs.text("最后阅文人"), QStringLiteral("赵六"));
    QCOMPARE(rs.date("最后传阅时间"), dt(2024, 3, 8, 10));
    QCOMPARE(rs.integer("传阅人数"), 1);
    // Stepping past the second and last row has to reach the end, in agreement with the count of 2
    // above.
    rs.moveNext();
    QVERIFY(rs.atEnd());
}

void DialectTest::orderByCodePage936_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // ASCII first, then pinyin order (an, bei, chang, dong), then what code page 936 lacks.
    const QStringList ascending = {"123", "Zhejiang", "安徽省", "北京市", "长沙市", "东城区", "กรุงเทพ"};
    // A plain reversal is a valid expectation only because the seven names all differ; equal names
    // would keep their order of entry in both directions.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("ascending") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 ASC" << ascending;
    QTest::newRow("descending") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 DESC" << descending;
    QTest::newRow("lower case keywords") << "select 单位名称 from 来文单位信息表 order by 单位名称 asc" << ascending;
    QTest::newRow("alias in the list") << "select 单位名称 as 名称 from 来文单位信息表 ORDER BY 单位名称 ASC" << ascending;
    QTest::newRow("sorted by the alias") << "select 单位名称 as 名称 from 来文单位信息表 ORDER BY 名称 DESC" << descending;
    // Multiplying by 0 makes the first term alike for all rows, so the second term alone decides.
    // It must get its collation although it is not the first in the list.
    QTest::newRow("second sort term")
        << "select 单位名称 from 来文单位信息表 ORDER BY 单位编号*0 ASC, 单位名称 DESC" << descending;
    // The inner term ends at the parenthesis, and its collation has to go in front of it. The
    // inner order has no effect on membership, so the result follows the outer ascending sort.
    QTest::newRow("sort term closed by a parenthesis")
        << "select 单位名称 from 来文单位信息表 where 单位编号 in (select 单位编号 from 来文单位信息表 "
           "ORDER BY 单位名称 DESC) ORDER BY 单位名称 ASC"
        << ascending;
    // The direction stands on the line after the comment and still belongs to the term. Text added
    // behind the comment marker on the same line would be lost in the comment.
    QTest::newRow("comment after the term") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 -- 按名称\n DESC"
                                            << descending;
    // The apostrophe inside the comment must not open a quoted text, or the ASC on the next line
    // would be taken as part of it.
    QTest::newRow("comment with a quote") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 -- it's\n ASC"
                                          << ascending;
    QTest::newRow("block comment") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 /* 名称 */ DESC" << descending;
    // Whatever is added to the term or the end of the list has to go before the semicolon.
    QTest::newRow("trailing semicolon") << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 ASC;" << ascending;
    // Code point order, which UTF-8 bytes share: ก U+0E01, 东 U+4E1C, 北 U+5317, 安 U+5B89, 长 U+957F.
    // It differs from the pinyin order above, so the next row fails if CP936 replaces the
    // collation written in the query.
    const QStringList unicode = {"123", "Zhejiang", "กรุงเทพ", "东城区", "北京市", "安徽省", "长沙市"};
    QTest::newRow("own collation kept")
        << "select 单位名称 from 来文单位信息表 ORDER BY 单位名称 COLLATE BINARY ASC" << unicode;
}

void DialectTest::orderByCodePage936()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    Store s;
    QVERIFY(s.connected);
    // Entered in an order that equals none of the expected lists, so an ignored sort would be
    // noticed.
    for (const char *name : {"东城区", "长沙市", "กรุงเทพ", "北京市", "Zhejiang", "安徽省", "123"})
        QVERIFY(addRow(s.db, Schema::kSenderUnits, {{"单位名称", name}}));
    // Read by position because some of the queries rename the column to 名称.
    QCOMPARE(readColumn(s.db, sql, 0), names);
}

// Only texts are compared, so the tables and columns need not exist. Fragments without a FROM get
// no row identity at the end, which keeps these expectations short.
void DialectTest::translatedText_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("translated");
    QTest::newRow("delete star from") << "delete * from T" << "delete from T";
    QTest::newRow("delete star against from") << "delete *from T" << "delete from T";
    QTest::newRow("delete without blanks") << "delete*from T" << "delete from T";
    // Month and day are padded and midnight is added, so that comparing as text gives the order of
    // the dates.
    QTest::newRow("date literal") << "x>=#2024-3-7#" << "x>='2024-03-07 00:00:00'";
    // A year of two digits is ambiguous and is left as it stands; rejectedQuery_data shows the
    // same literal being refused when the query is run.
    QTest::newRow("two-digit year stays") << "x>=#24-1-1#" << "x>=#24-1-1#";
    QTest::newRow("term before asc") << "ORDER BY a ASC" << "ORDER BY a COLLATE CP936 ASC";
    // The words nulls first follow the term and are not part of it, so the collation goes before
    // them.
    QTest::newRow("term before nulls first") << "ORDER BY a nulls first" << "ORDER BY a COLLATE CP936 nulls first";
    QTest::newRow("desc nulls last, two terms")
        << "ORDER BY a DESC NULLS LAST, b" << "ORDER BY a COLLATE CP936 DESC NULLS LAST, b COLLATE CP936";
    // Here first is the sort column itself; it counts as a keyword only after nulls.
    QTest::newRow("column named first") << "ORDER BY first" << "ORDER BY first COLLATE CP936";
    QTest::newRow("line comment") << "ORDER BY a -- b\n" << "ORDER BY a COLLATE CP936 -- b\n";
    // Neither the comma nor the word limit inside the comment may end the term, or a collation
    // would land in the comment.
    QTest::newRow("comment hides words") << "ORDER BY a /* , b limit */ DESC"
                                         << "ORDER BY a COLLATE CP936 /* , b limit */ DESC";
    QTest::newRow("collation present") << "ORDER BY a COLLATE NOCASE, b" << "ORDER BY a COLLATE NOCASE, b COLLATE CP936";
    QTest::newRow("collation present, lower case") << "order by a collate binary desc" << "order by a collate binary desc";
    // The comma inside the parentheses separates arguments, not sort terms, so the collation is
    // added once, after the closing parenthesis.
    QTest::newRow("function term") << "ORDER BY max(a, b) DESC" << "ORDER BY max(a, b) COLLATE CP936 DESC";
    // Both lists get the collation, but only the outer one ends with a row identity, that of its
    // own table u. The inner list ends at its limit.
    QTest::newRow("inner and outer lists")
        << "select (select x from t ORDER BY y limit 1) as z from u ORDER BY z"
        << "select (select x from t ORDER BY y COLLATE CP936 limit 1) as z from u ORDER BY z COLLATE CP936, u.rowid";
    QTest::newRow("quoted text untouched") << "where a='ORDER BY b' ORDER BY c"
                                           << "where a='ORDER BY b' ORDER BY c COLLATE CP936";
}

void DialectTest::translatedText()
{
    QFETCH(QString, access);
    QFETCH(QString, translated);
    QCOMPARE(JetDialect::translate(access), translated);
}

// How each engine orders a term: the register number and dates byte for byte (an index
// can give that order), short text in code page 936 order (on the server first by the
// key its index holds), anything else by the code page 936 key; nulls first ascending
// and last descending on the server, as the file has them. Both end the list with the
// row identity of the first table, ascending: rows alike come in the order they were
// added, in either direction; the register number, unique, leaves no rows alike.
void DialectTest::orderTermsOnBothEngines_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("server");
    const QString from = QStringLiteral("select 登记号 from 收文登记表 ORDER BY ");
    const QString joined = QStringLiteral("select A.登记号 from 收文登记表 as A,传阅登记表 as B ORDER BY ");
    // Builds one case from a term and its form for each engine. The tie-break is written with the
    // table's full name for the single-table head and with alias A for the joined one; unique
    // drops it for a case sorted by the first table's register number alone.
    const auto row = [&](const char *name, const QString &head, const char *term, const char *file,
                         const char *server, bool unique = false) {
        QString tieBreak = head == from ? QStringLiteral(", 收文登记表.rowid") : QStringLiteral(", A.rowid");
        if (unique)
            tieBreak.clear();
        QTest::newRow(name) << head + QString::fromUtf8(term) << head + QString::fromUtf8(file) + tieBreak
                            << head + QString::fromUtf8(server) + tieBreak;
    };
    row("number", from, "登记号 ASC", "登记号 ASC", "登记号 ASC NULLS FIRST", true);
    row("number, no direction", from, "登记号", "登记号", "登记号 NULLS FIRST", true);
    row("number of an alias, desc", joined, "A.登记号 DESC", "A.登记号 DESC", "A.登记号 DESC NULLS LAST", true);
    // Here the number comes from the hand-over table, where one document can have several rows, so
    // the row identity of A is still expected.
    row("number of another table", joined, "B.登记号 DESC", "B.登记号 DESC", "B.登记号 DESC NULLS LAST");
    row("bracketed date", from, "[来文时间] DESC", "[来文时间] DESC", "[来文时间] DESC NULLS LAST");
    row("date of an alias", joined, "A.存档时间 ASC", "A.存档时间 ASC", "A.存档时间 ASC NULLS FIRST");
    // The row identity is expected here too, although the register number leads the list: a second
    // term follows it.
    row("hand-over date, two terms", joined, "A.登记号 DESC, B.传阅时间 ASC", "A.登记号 DESC, B.传阅时间 ASC",
        "A.登记号 DESC NULLS LAST, B.传阅时间 ASC NULLS FIRST");
    // The server sorts by the key of the first 100 characters and then by the key of the whole
    // text, which separates texts that differ only after the 100th character.
    row("text", from, "来文单位 ASC", "来文单位 COLLATE CP936 ASC",
        "velmora_order(left(来文单位, 100)) ASC NULLS FIRST, velmora_order(来文单位) ASC NULLS FIRST");
    row("text of an alias, desc", joined, "A.[来文标题] DESC", "A.[来文标题] COLLATE CP936 DESC",
        "velmora_order(left(A.[来文标题], 100)) DESC NULLS LAST, velmora_order(A.[来文标题]) DESC NULLS LAST");
    // The summary gets a single key over the whole text on the server, without the 100-character
    // step that short text has.
    row("long text", from, "来文摘要 DESC", "来文摘要 COLLATE CP936 DESC", "velmora_order(来文摘要) DESC NULLS LAST");
    // In parentheses the date is no longer recognised as a bare column, so it falls under the
    // general rule and its own parentheses stay inside the call.
    row("not a column", from, "(来文时间) ASC", "(来文时间) COLLATE CP936 ASC",
        "velmora_order((来文时间)) ASC NULLS FIRST");
    // 件数 is not known as a column of the table, so it too is ordered by the general key.
    row("alias of the list", from, "件数 DESC", "件数 COLLATE CP936 DESC", "velmora_order(件数) DESC NULLS LAST");
    // No row identity where the rows are not rows of a table.
    QTest::newRow("rows of a function") << "select g from generate_series(1, 3) as g ORDER BY g"
                                        << "select g from generate_series(1, 3) as g ORDER BY g COLLATE CP936"
                                        << "select g from generate_series(1, 3) as g ORDER BY velmora_order(g) NULLS FIRST";
    // A grouped row stands for several documents and has no single row identity to sort by. Its
    // column still counts as short text and gets both server keys.
    QTest::newRow("grouped") << "select 处理状态 from 收文登记表 group by 处理状态 ORDER BY 处理状态"
                             << "select 处理状态 from 收文登记表 group by 处理状态 ORDER BY 处理状态 COLLATE CP936"
                             << "select 处理状态 from 收文登记表 group by 处理状态 ORDER BY "
                                "velmora_order(left(处理状态, 100)) NULLS FIRST, velmora_order(处理状态) NULLS FIRST";
    // The number 1 means the first result column. Inside a function call the server would read it
    // as a constant, so it stays bare there, while the file form takes a collation. The row
    // identity needs the table name because both joined tables have one.
    QTest::newRow("joined, no alias") << "select 登记号 from 收文登记表 inner join 传阅登记表 on 1=1 ORDER BY 1"
                                      << "select 登记号 from 收文登记表 inner join 传阅登记表 on 1=1 ORDER BY 1 COLLATE CP936, 收文登记表.rowid"
                                      << "select 登记号 from 收文登记表 inner join 传阅登记表 on 1=1 ORDER BY 1, 收文登记表.rowid";
}

void DialectTest::orderTermsOnBothEngines()
{
    QFETCH(QString, access);
    QFETCH(QString, file);
    QFETCH(QString, server);
    // Both translators start from the same Access text, so a change to one dialect's rules shows
    // up here without touching the other's expectation.
    QCOMPARE(JetDialect::translate(access), file);
    QCOMPARE(PgDialect::translate(access), server);
}

// Each of these must fail when opened: some are wrong in themselves, others hold a literal the
// translation leaves alone, and two carry a second statement.
void DialectTest::rejectedQuery_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("unknown sort column") << "select * from 收文登记表 ORDER BY 无此列 ASC";
    // The apostrophe in it's closes the quoted text early, and the quote after the percent sign
    // then opens one that never ends.
    QTest::newRow("unbalanced quote") << "select * from 收文登记表 where 来文标题 like '%it's%' ORDER BY 登记号 ASC";
    QTest::newRow("unknown table") << "select * from 无此表";
    QTest::newRow("unknown column in a join")
        << "select A.登记号 from 收文登记表 as A,传阅登记表 as B WHERE A.无此列=B.登记号 ORDER BY A.登记号 ASC";
    QTest::newRow("no date in hashes") << "select * from 收文登记表 where 来文时间>=#abc#";
    QTest::newRow("empty text") << "";
    QTest::newRow("two-digit year") << "select * from 收文登记表 where 来文时间>=#24-1-1#";
    QTest::newRow("year of one digit") << "select * from 收文登记表 where 来文时间>=#1/2/24#";
    // The boundary lies between this and the accepted 100-1-1 in dateLiteralBounds_data: a year
    // needs at least three digits, with or without a time behind it.
    QTest::newRow("year 99") << "select * from 收文登记表 where 来文时间<=#99-12-31 23:59:59#";
    // The text is refused as a whole. Running just the first statement would make open succeed and
    // hide that the second was dropped.
    QTest::newRow("a second statement") << "select * from 收文登记表; delete from 收文登记表";
    // The semicolon stands on the line after a comment and must still be seen as the start of
    // another statement.
    QTest::newRow("a second statement after a comment")
        << "select * from 收文登记表 -- first\n; update 收文登记表 set 来文标题='x'";
}

void DialectTest::rejectedQuery()
{
    QFETCH(QString, sql);
    Store s;
    QVERIFY(s.connected);
    // One document with a known title, so that an update or delete slipping through would show in
    // the final check.
    QVERIFY(addDocument(s.db, "202400001", {{"来文标题", "标题"}}));
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(!rs.open(sql));
    QCOMPARE(rs.recordCount(), 0);
    QCOMPARE(rs.fieldCount(), 0);
    QVERIFY(rs.atEnd());
    // The callers go on reading as if the query had run.
    rs.moveFirst();
    // Moving and reading on a recordset that failed to open must give empty values, not fail, and
    // writing through it must report false.
    rs.moveNext();
    rs.moveLast();
    QCOMPARE(rs.text("登记号"), QString());
    QCOMPARE(rs.text(0), QString());
    QCOMPARE(rs.integer(0), 0);
    rs.setText("来文标题", "改");
    QVERIFY(!rs.update());
    QVERIFY(!rs.remove(Recordset::AllRows));
    // The same recordset then runs the next query normally, and nothing was changed.
    QVERIFY(rs.open(QStringLiteral("select 来文标题 from 收文登记表")));
    // One row with its old title proves that neither the rejected statements nor the refused
    // update and remove reached the table.
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(0), QStringLiteral("标题"));
}

// Needs no display, since the tests run under a QCoreApplication. The generated file included
// below is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DialectTest)
#include "tst_dialect.moc"
