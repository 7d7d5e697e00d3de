// SQL text helpers, the LIKE matcher and code page 936 order.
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

namespace {

// The matcher as it first was, recursing at every "%": slow on some patterns, but the
// plainest reading of the wildcards, so the matcher in use must agree with it.
bool referenceLike(std::u32string_view pat, size_t p, std::u32string_view txt, size_t t)
{
    // At the top of the loop the pattern before p has been matched by the text before t. Both
    // positions only move forward; going back happens solely through the recursive calls below.
    while (p < pat.size()) {
        if (pat[p] == U'%') {
            // A run of "%" means the same as one, so it is skipped as a whole instead of recursing
            // for each sign.
            while (p < pat.size() && pat[p] == U'%')
                ++p;
            // The end of the text is tried too, since "%" may take nothing or all that is left.
            // For "a%c" on "abbbc" the rest "c" is tried from position 1 and fits at 4. A "%" that
            // ends the pattern succeeds at once, even on an empty text.
            for (size_t k = t; k <= txt.size(); ++k)
                if (p == pat.size() || referenceLike(pat, p, txt, k))
                    return true;
            // All places where the rest could start have been tried, so no other reading of this
            // "%" is left.
            return false;
        }
        // Whatever stands here in the pattern, other than "%", needs one character of text.
        if (t >= txt.size())
            return false;
        if (pat[p] == U'[') {
            // The search for the closing bracket passes over a leading "!" and then one more
            // character, so a "]" in first place belongs to the set. In "[]a]" the set is "]a". In
            // "[!]d" the "]" is passed over as the first member and no other follows, so the set
            // is never closed.
            size_t q = p + 1;
            q += q < pat.size() && pat[q] == U'!';
            q += q < pat.size();
            while (q < pat.size() && pat[q] != U']')
                ++q;
            // Without a closing bracket this block is left with p unchanged, and the "[" is
            // compared as an ordinary character further down.
            if (q < pat.size()) {
                std::u32string_view set = pat.substr(p + 1, q - p - 1);
                const bool negate = set.size() > 1 && set[0] == U'!';
                if (negate)
                    set.remove_prefix(1);
                bool found = false;
                for (size_t i = 0; i < set.size() && !found; ++i) {
                    // A range needs a character on both sides of the "-". In "[a-c]" the test
                    // covers a to c, and the two steps here plus the loop's own pass all three
                    // characters. In "[a-]" nothing follows the "-", so it is a plain member.
                    if (i + 2 < set.size() && set[i + 1] == U'-') {
                        found = set[i] <= txt[t] && txt[t] <= set[i + 2];
                        i += 2;
                    } else {
                        found = set[i] == txt[t];
                    }
                }
                // One test serves both kinds: a plain set fails when the character is not found, a
                // negated one when it is.
                if (found == negate)
                    return false;
                // The whole set, however long, used up one character of text; the literal
                // comparison below must not see it again.
                p = q + 1;
                ++t;
                continue;
            }
        }
        // An unclosed "[" arrives here and matches only itself, while "_" accepts whatever
        // character stands at t.
        if (pat[p] != U'_' && pat[p] != txt[t])
            return false;
        ++p;
        ++t;
    }
    // The pattern is used up, so the text must be too: "abc" on "abcd" stops with t at 3 of 4 and
    // fails.
    return t == txt.size();
}

// Every text of length 0..maxLen over the alphabet.
std::vector<std::u32string> allTexts(std::u32string_view alphabet, int maxLen)
{
    // The vector is both the result and the queue of texts still to be lengthened. For the letters
    // "ab" and length 2 it grows as empty, a, b, aa, ab, ba, bb. It is walked by index because
    // push_back may move its elements, which would break an iterator.
    std::vector<std::u32string> out{U""};
    for (size_t from = 0; from < out.size(); ++from)
        if (out[from].size() < size_t(maxLen))
            for (char32_t c : alphabet)
                out.push_back(out[from] + c);
    return out;
}

// A comparison promises only the sign of its result, so values such as -7 and -1 are made equal
// before QCOMPARE sees them.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

// Tests the text rules twice over where it can: by rows with known answers, and by large sets of
// generated input checked against a second way of getting the same result. The keyword search also
// runs the escaped text through a real database.
class SqlTextTest : public QObject {
    Q_OBJECT

private slots:
    void escapeKeyword_data();
    void escapeKeyword();
    void quotedName_data();
    void quotedName();
    void likeMatches_data();
    void likeMatches();
    void likeAgreesWithReference();
    void keywordSearch_data();
    void keywordSearch();
    void literalRuns_data();
    void literalRuns();
    void compareCp936_data();
    void compareCp936();
    void orderKeysAgreeWithComparison();
};

void SqlTextTest::escapeKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("escaped");
    // A wildcard becomes literal by standing alone in a set: "%" turns into "[%]" and "[" into
    // "[[]". A "]" outside a set has no special meaning and stays as it is, while the quote is
    // doubled for the SQL literal around the pattern.
    QTest::newRow("wildcards and bracket") << "5%_[x" << "5[%][_][[]x";
    QTest::newRow("caret") << "^" << "[^]";
    QTest::newRow("closing bracket unchanged") << "a]b" << "a]b";
    QTest::newRow("quote doubled") << "O'Brien" << "O''Brien";
    QTest::newRow("quote and wildcard") << "'%" << "''[%]";
    QTest::newRow("other signs unchanged") << "*?#!" << "*?#!";
    QTest::newRow("ordinary text") << "关于2024年工作" << "关于2024年工作";
    QTest::newRow("empty") << "" << "";
}

void SqlTextTest::escapeKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QString, escaped);
    QCOMPARE(SqlText::escapeKeyword(keyword), escaped);
}

// The runs a pattern takes literally, which every text it matches holds: what the
// keyword search asks of its index.
void SqlTextTest::literalRuns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("matched"); // a text the pattern matches
    QTest::newRow("keyword") << "%会议通知%" << QStringList{"会议通知"} << "关于召开会议通知的函";
    // A set with a single member can match only that character, so it joins its neighbours: 5,
    // "[%]", "[_]" and x give the one run "5%_x", not four.
    QTest::newRow("escaped wildcards are literal") << "%5[%][_]x%" << QStringList{"5%_x"} << "a5%_x";
    QTest::newRow("escaped bracket and caret") << "%[[]急[^]%" << QStringList{"[急^"} << "[急^]";
    QTest::newRow("percent breaks") << "ab%cd" << QStringList{"ab", "cd"} << "abxxcd";
    QTest::newRow("underscore breaks") << "%ab_cd%" << QStringList{"ab", "cd"} << "abXcd";
    QTest::newRow("a set of several breaks") << "a[bc]d" << QStringList{"a", "d"} << "acd";
    QTest::newRow("a negated set breaks") << "a[!b]d" << QStringList{"a", "d"} << "axd";
    // The "]" counts as the first member after "!", so nothing closes the set. The "[" is then
    // literal, and the whole pattern is one run.
    QTest::newRow("a bracket and exclamation mark closed by nothing") << "a[!]d" << QStringList{"a[!]d"} << "a[!]d";
    // The first "]" is the member and the second closes the set, which leaves one possible
    // character and so no break.
    QTest::newRow("a set of one closing bracket") << "a[]]d" << QStringList{"a]d"} << "a]d";
    QTest::newRow("an unclosed bracket is itself") << "%a[b%" << QStringList{"a[b"} << "xa[b";
    QTest::newRow("one character") << "%知%" << QStringList{"知"} << "通知";
    QTest::newRow("no literal") << "%_[a-c]%" << QStringList{} << "xb";
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void SqlTextTest::literalRuns()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, runs);
    QFETCH(QString, matched);
    QStringList got;
    for (const std::u32string &run : TextRules::literalRuns(pattern.toStdU32String()))
        got << QString::fromStdU32String(run);
    QCOMPARE(got, runs);
    // Proves that the row's sample text really matches; otherwise the check of its runs below
    // would say nothing.
    QVERIFY(TextRules::likeMatches(pattern.toStdU32String(), matched.toStdU32String()));
    // This is the property a search by index rests on: if a run could be absent from a matching
    // text, looking for the run would lose that text.
    for (const QString &run : runs)
        QVERIFY2(matched.contains(run), qPrintable(run));
}

void SqlTextTest::quotedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "收文登记表" << "\"收文登记表\"";
    // Inside a quoted name only the double quote has to be doubled; single quotes, blanks and
    // brackets pass through unchanged.
    QTest::newRow("double quote doubled") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("single quote and space kept") << "O'Brien x" << "\"O'Brien x\"";
    QTest::newRow("brackets kept") << "[x]" << "\"[x]\"";
}

void SqlTextTest::quotedName()
{
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(SqlText::quotedName(name), quoted);
}

void SqlTextTest::likeMatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("percent any run") << "a%c" << "abbbc" << true;
    QTest::newRow("percent empty run") << "a%c" << "ac" << true;
    QTest::newRow("percent alone on empty") << "%" << "" << true;
    QTest::newRow("underscore one char") << "a_c" << "abc" << true;
    QTest::newRow("underscore not zero chars") << "a_c" << "ac" << false;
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
    // The star, the question mark and the hash, wildcards in some other dialects, stand for
    // themselves here.
    QTest::newRow("star is literal") << "*" << "x" << false;
    QTest::newRow("star matches itself") << "a*" << "a*" << true;
    QTest::newRow("question mark is literal") << "a?" << "ab" << false;
    QTest::newRow("hash is literal") << "#" << "1" << false;
    // SQLite's own LIKE ignores the case of ASCII letters by default; this matcher must not.
    QTest::newRow("letter case exact") << "%ABC%" << "xabcx" << false;
    QTest::newRow("letter case same") << "%ABC%" << "xABCx" << true;
    QTest::newRow("Chinese inside") << "%文件%" << "关于文件的通知" << true;
    QTest::newRow("unclosed bracket is itself") << "a[b" << "a[b" << true;
    QTest::newRow("closing bracket first in set") << "[]a]" << "]" << true;
    QTest::newRow("percent before a set") << "%[0-9]" << "abc7" << true;
    // At position 0 the text has "aa" where "ab" is wanted, so the first "%" must grow by one
    // before the rest can fit.
    QTest::newRow("percent needs a later retry") << "%ab%c" << "aabxabyc" << true;
    // The three underscores need three characters, and "%" cannot supply any of them.
    QTest::newRow("percent then underscore run") << "%___" << "ab" << false;
    // Many "%" against a long text that almost matches: these once took minutes.
    const QString as(2000, QLatin1Char('a'));
    // A matcher that goes back at every "%" tries the ways of placing six letters among 2000
    // before it gives up, a number that grows with the sixth power of the length. The rows with a
    // final "b" make sure that a quick answer is also the right one.
    QTest::newRow("many percent, no b") << "%a%a%a%a%a%a%b" << as << false;
    QTest::newRow("many percent, b last") << "%a%a%a%a%a%a%b" << as + "b" << true;
    QTest::newRow("percent and underscore, no b") << "%_%_%_%_%_%_%b" << as << false;
    QTest::newRow("percent and underscore, b last") << "%_%_%_%_%_%_%b" << as + "b" << true;
}

void SqlTextTest::likeMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // In UTF-32 one element is one code point, so "_" takes a whole character even beyond the
    // basic plane, where UTF-16 would need two units.
    const std::u32string p = pattern.toStdU32String();
    const std::u32string t = text.toStdU32String();
    QCOMPARE(TextRules::likeMatches(p, t), matches);
}

void SqlTextTest::likeAgreesWithReference()
{
    // Every short pattern over the wildcards and a few letters, against every short text.
    const std::vector<std::u32string> patterns = allTexts(U"ab%_[]!-", 5);
    // The sets hold 37449 patterns and 781 texts, about 29 million pairs. One more character in
    // the patterns would make that roughly eight times as many.
    const std::vector<std::u32string> texts = allTexts(U"ab[]-", 4);
    for (const auto &p : patterns)
        for (const auto &t : texts)
            if (TextRules::likeMatches(p, t) != referenceLike(p, 0, t, 0))
                QFAIL(qPrintable(QStringLiteral("pattern '%1', text '%2'")
                                     .arg(QString::fromStdU32String(p), QString::fromStdU32String(t))));
}

void SqlTextTest::keywordSearch_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent") << "%" << QStringList{"202400001"};
    QTest::newRow("percent after digit") << "5%" << QStringList{"202400001"};
    QTest::newRow("underscore") << "_" << QStringList{"202400002"};
    QTest::newRow("opening bracket") << "[" << QStringList{"202400003"};
    // Unescaped, this would be a set that takes any 0, and it would also find 202400008, whose
    // title ends in "10".
    QTest::newRow("bracketed digit") << "[0]" << QStringList{"202400003"};
    QTest::newRow("caret") << "^" << QStringList{"202400008"};
    QTest::newRow("single quote") << "'" << QStringList{"202400004"};
    QTest::newRow("name with quote") << "O'Brien" << QStringList{"202400004"};
    // With its quotes doubled the keyword stays inside the literal and matches no title.
    // Unescaped, its first quote would close the pattern at '%', which matches every title.
    QTest::newRow("quote cannot widen the query") << "' or ''='" << QStringList{};
    QTest::newRow("star") << "*" << QStringList{"202400005"};
    QTest::newRow("question mark") << "?" << QStringList{"202400005"};
    QTest::newRow("hash") << "#" << QStringList{"202400005"};
    QTest::newRow("exclamation mark") << "!" << QStringList{"202400005"};
    QTest::newRow("same letter case") << "ABC" << QStringList{"202400006"};
    QTest::newRow("other letter case") << "abc" << QStringList{};
    QTest::newRow("Chinese") << "标题" << QStringList{"202400007"};
    // With nothing between them the two "%" of the query match any title.
    QTest::newRow("empty keyword finds all")
        << "" << QStringList{"202400001", "202400002", "202400003", "202400004",
                             "202400005", "202400006", "202400007", "202400008"};
}

void SqlTextTest::keywordSearch()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    Store s;
    QVERIFY(s.connected);
    // The special signs searched for are each held by one title only, so a wrong hit shows at
    // once. A new title that repeats one of them changes the expected lists above.
    const QList<QPair<QString, QString>> titles = {
        {"202400001", "增长5%的报告"},  {"202400002", "file_name说明"},        {"202400003", "数组[0]越界"},
        {"202400004", "O'Brien来函"},   {"202400005", "星号*问号?井号#叹号!"}, {"202400006", "Report ABC"},
        {"202400007", "普通标题"},      {"202400008", "幂2^10"},
    };
    for (const auto &[number, title] : titles)
        QVERIFY(addDocument(s.db, number, {{"来文标题", title}}));

    // Only the keyword is escaped, before the query's own "%" signs are put around it, so those
    // stay wildcards: "5%" ends up as '%5[%]%'.
    const QString kw = SqlText::escapeKeyword(keyword);
    // The lists write " like '%" and, in one view, " like'%".
    for (const QString &like : {QStringLiteral(" like '%"), QStringLiteral(" like'%")}) {
        const QString sql = QStringLiteral("select 登记号 from 收文登记表 where 来文标题") + like + kw +
                            QStringLiteral("%' ORDER BY 登记号 ASC");
        QCOMPARE(readColumn(s.db, sql, "登记号"), found);
    }
}


void SqlTextTest::compareCp936_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // The code page gives these characters rising codes, B0B2 for 安, B1B1 for 北, B3A4 for 长 and
    // B6AB for 东, which also follow their reading in pinyin.
    QTest::newRow("an before bei") << "安" << "北" << -1;
    QTest::newRow("bei before chang") << "北" << "长" << -1;
    QTest::newRow("chang before dong") << "长" << "东" << -1;
    QTest::newRow("digit before Chinese") << "9" << "安" << -1;
    QTest::newRow("letter before Chinese") << "z" << "啊" << -1;
    QTest::newRow("ASCII by byte") << "B" << "a" << -1;
    QTest::newRow("prefix first") << "北京" << "北京市" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    // A character the code page lacks must come after those it has, here after 齄 with its high
    // code F7FE.
    QTest::newRow("outside the code page after Chinese") << "ก" << "齄" << 1;
    QTest::newRow("Hangul outside the code page") << "한" << "安" << 1;
    QTest::newRow("outside the basic plane") << "😀" << "安" << 1;
    // Among themselves such characters go by code point, here U+0E01 before U+D55C.
    QTest::newRow("outside ones by code point") << "ก" << "한" << -1;
    // The full-width letter is the two bytes A3C1 in the code page and so sorts after the single
    // byte of "Z"; it is not folded to the plain letter.
    QTest::newRow("full-width letter after ASCII") << "Ａ" << "Z" << 1;
    QTest::newRow("letter case differs") << "A" << "a" << -1;
    QTest::newRow("trailing blank differs") << "安 " << "安" << 1;
    QTest::newRow("equal") << "安徽省" << "安徽省" << 0;
}

void SqlTextTest::compareCp936()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // The comparison gets views of UTF-8 bytes, a pointer and a length. These named arrays own the
    // bytes and must outlive the calls below.
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    QCOMPARE(sign(TextRules::compareCp936({ua.constData(), size_t(ua.size())}, {ub.constData(), size_t(ub.size())})),
             order);
    // Swapping the arguments must turn the sign around, and equal texts must stay at 0, as a sort
    // needs.
    QCOMPARE(sign(TextRules::compareCp936({ub.constData(), size_t(ub.size())}, {ua.constData(), size_t(ua.size())})),
             -order);
    // An index of order keys sorts them the same way, byte by byte.
    const std::string ka = TextRules::cp936OrderKey({ua.constData(), size_t(ua.size())});
    const std::string kb = TextRules::cp936OrderKey({ub.constData(), size_t(ub.size())});
    // std::string compares its characters as unsigned bytes, so key bytes from 0x80 up sort after
    // the ASCII ones.
    QCOMPARE(sign(ka.compare(kb)), order);
}

// Random texts mixing ASCII, the code page's single-byte euro, Chinese, characters the
// code page lacks and ones beyond the basic plane, often sharing a start: every pair
// orders by its keys as the comparison orders it.
void SqlTextTest::orderKeysAgreeWithComparison()
{
    const QVector<char32_t> pool = {U'a', U'Z', U'0', U' ', U'~', U'\x7f', U'€', U'·', U'安', U'北', U'齄',
                                    U'Ａ', U'ก', U'한', U'\xff', U'\x100', U'\uffef', U'😀', U'〔', U'—'};
    // The fixed seed gives the same texts in each run, so a failing pair can be found again.
    QRandomGenerator random(936);
    QVector<std::string> texts;
    for (int n = 0; n < 400; ++n) {
        std::u32string t;
        // The upper bound is excluded, so lengths run from 0 to 5. Empty texts can occur, and
        // short ones may repeat, which tests equal keys as well.
        for (int len = random.bounded(6); len > 0; --len)
            t += pool[random.bounded(int(pool.size()))];
        // Converted to UTF-8, the form in which the comparison and the key function take their
        // texts.
        texts << QString::fromStdU32String(t).toStdString();
    }
    // All 160000 ordered pairs are tried, so both directions are covered, as is each text against
    // itself, where the two results must be 0.
    for (const std::string &a : texts)
        for (const std::string &b : texts) {
            const int expected = sign(TextRules::compareCp936(a, b));
            const int byKeys = sign(TextRules::cp936OrderKey(a).compare(TextRules::cp936OrderKey(b)));
            if (byKeys != expected)
                QFAIL(qPrintable(QStringLiteral("%1 / %2").arg(QString::fromStdString(a), QString::fromStdString(b))));
        }
}

QTEST_GUILESS_MAIN(SqlTextTest)
#include "tst_sql_text.moc"
