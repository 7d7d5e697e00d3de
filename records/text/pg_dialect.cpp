#include "records/text/pg_dialect.h"

#include "records/schema.h"
#include "records/text/jet_dialect.h"
#include "records/text/order_terms.h"
#include "records/text/text_rules.h"

#include <QRegularExpression>
#include <QVector>

namespace PgDialect {

using namespace SqlTokens;

namespace {

bool isPlainNumber(const QVector<Token> &toks, int from, int to)
{
    if (from != to || toks[from].kind != Kind::Word)
        return false;
    bool ok = false;
    toks[from].text.toInt(&ok);
    return ok;
}

// The index of the last token before i that is not a blank or comment; -1 if none.
int previousSolid(const QVector<Token> &toks, int i)
{
    while (--i >= 0 && isBlank(toks[i])) {
    }
    return i;
}

// The text inside a quoted literal token, its doubled quotes made single.
QString unquoted(const QString &literal)
{
    return literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString quoted(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// "x [NOT] LIKE 'p'" becomes "x::text [!]~ 're'"; i is the index of "like".
void translateLike(QVector<Token> &toks, int i, int previousSolid)
{
    const int pat = nextSolid(toks, i + 1);
    if (pat >= toks.size() || toks[pat].kind != Kind::Quoted || !toks[pat].text.startsWith(QLatin1Char('\'')))
        return;
    const std::u32string pattern = unquoted(toks[pat].text).toStdU32String();
    toks[pat].text = quoted(QString::fromStdString(TextRules::likeAsRegex(pattern)));
    const bool negated = previousSolid >= 0 && isWord(toks[previousSolid], "not");
    toks[i].text = negated ? QStringLiteral("!~ ") : QStringLiteral("~ ");
    if (negated)
        toks[previousSolid].text.clear();
    toks[i].text.prepend(QStringLiteral("::text "));
}

// A term naming a short text column is ordered by the order key of the text's first
// characters, which an index holds, and then by the whole text's key: the same order
// as the whole text's key alone. `modifiers` is what follows each key (ASC or DESC,
// NULLS ...).
void orderByIndexedKey(QVector<Token> &toks, const OrderTerm &term, const QString &nulls)
{
    QString expression, modifiers;
    for (int i = term.start; i <= term.end; ++i)
        expression += toks[i].text;
    for (int i = term.end + 1; i <= term.lastWord; ++i)
        if (toks[i].kind != Kind::Comment)
            modifiers += toks[i].text;
    toks[term.start].text.prepend(TableLayout::serverTextKey(expression) + modifiers + nulls +
                                  QStringLiteral(", velmora_order("));
    toks[term.end].text += QLatin1Char(')');
}

// Date literals and LIKE are rewritten, and each ORDER BY term gets its code page 936
// key (the register number and dates need none: their byte order is theirs) and the
// embedded engine's place for nulls (a term that is a column number stays as written).
// The statement's own ORDER BY ends with the tie-break both engines add.
void translateTokens(QVector<Token> &toks, const JetDialect::SingleTable &first, bool codesInByteOrder)
{
    const auto rewrite = [](QVector<Token> &all, int i) {
        if (all[i].kind == Kind::DateLiteral)
            all[i].text = dateLiteral(all[i].text);
        if (isWord(all[i], "like"))
            translateLike(all, i, previousSolid(all, i));
    };
    const auto finish = [&first, codesInByteOrder](QVector<Token> &all, const OrderTerm &term, bool endsStatement) {
        const bool bytes = JetDialect::ordersByBytes(term, codesInByteOrder);
        if (!isPlainNumber(all, term.start, term.end)) {
            const QString nulls = term.nullsGiven  ? QString()
                                  : term.descending ? QStringLiteral(" NULLS LAST")
                                                    : QStringLiteral(" NULLS FIRST");
            if (term.column == TableLayout::ColumnOrder::Text) {
                orderByIndexedKey(all, term, nulls);
            } else if (!bytes) {
                all[term.start].text.prepend(QStringLiteral("velmora_order("));
                all[term.end].text += QLatin1Char(')');
            }
            all[term.lastWord].text += nulls;
        }
        if (endsStatement)
            all[term.lastWord].text += JetDialect::tieBreak(first, term);
    };
    walkOrderLists(toks, rewrite, finish);
}

// The text with every quoted literal blanked out, at the same length, so a pattern
// found in it is never a keyword's.
QString outsideQuotes(const QString &sql)
{
    QString masked;
    masked.reserve(sql.size());
    for (const Token &t : tokenize(sql))
        masked += t.kind == Kind::Quoted ? QString(t.text.size(), QLatin1Char('_')) : t.text;
    return masked;
}

// True when the text from `start` to `end` of `masked` is one of the conditions,
// joined by AND, of the WHERE that follows `from`: not inside parentheses, not beside
// an OR or a NOT.
bool joinedByAnd(const QString &masked, int from, int start, int end)
{
    static const QRegularExpression before(QStringLiteral("\\b(?:where|and)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral("^\\s*(?:and\\b|order\\b|\\)|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!before.match(masked.left(start)).hasMatch() || !after.match(masked.mid(end)).hasMatch())
        return false;
    int depth = 0, at = from;
    for (const Token &t : tokenize(masked.mid(from))) {
        if (start >= at && start < at + t.text.size() && depth != 0)
            return false;
        at += t.text.size();
        depth += t.text == QLatin1String("(") ? 1 : t.text == QLatin1String(")") ? -1 : 0;
        if (depth < 0 || (depth == 0 && isWord(t, "order")))
            break;
        if (depth == 0 && (isWord(t, "or") || isWord(t, "not")))
            return false;
    }
    return true;
}

// The circulation lists join each document with its latest hand-over:
//   FROM 收文登记表 as A,传阅登记表 as B WHERE ... B.记录顺序=(select max(C.记录顺序) from
//   传阅登记表 as C WHERE C.登记号=A.登记号)
// The server's planner takes that equality to keep almost no row, so it reads every
// hand-over into a hash and sorts the whole list for each window. Read instead as a
// lateral join of each document with its hand-over of the highest 记录顺序, the
// estimate is right and a window reads the documents in their order. 记录顺序 is unique
// and never null on the server, so the rows are the same when the equality is one of
// the conditions joined by AND; every other condition on B still applies to that one
// hand-over.
//
// The lists' own join condition, "WHERE A.登记号=B.登记号 AND" right after the two
// tables, goes too: the lateral join keeps only the document's own hand-over already,
// and the planner, which takes the condition to keep one row in two hundred, would
// otherwise sort the whole list instead of reading it in order (at 100,000
// documents, 90 ms against 1 ms for the first window). Not in a list within a range
// of dates: that estimate then has the range read from its index and sorted, where
// reading in order would pass over most of the register before the range's documents
// (their numbers lie together).
QString latestHandOverLaterally(const QString &sql)
{
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!sql.contains(QStringLiteral("记录顺序"))) // most statements, read at once
        return sql;
    static const QRegularExpression latest(
        QStringLiteral("\\b(\\w+)\\.记录顺序\\s*=\\s*\\(\\s*select\\s+max\\s*\\(\\s*(\\w+)\\.记录顺序\\s*\\)\\s+from\\s+"
                       "%1\\s+(?:as\\s+)?\\2\\s+where\\s+\\2\\.登记号\\s*=\\s*(\\w+)\\.登记号\\s*\\)")
            .arg(Schema::kCirculation),
        options);
    const QString masked = outsideQuotes(sql);
    const QRegularExpressionMatch m = latest.match(masked);
    if (!m.hasMatch())
        return sql;
    const QString b = m.captured(1), c = m.captured(2), a = m.captured(3);
    const QString ea = QRegularExpression::escape(a), eb = QRegularExpression::escape(b);
    const QRegularExpression pair(QStringLiteral("\\b(%1\\s+(?:as\\s+)?%2)\\s*,\\s*%3\\s+(?:as\\s+)?%4\\b")
                                      .arg(Schema::kDocuments, ea, Schema::kCirculation, eb),
                                  options);
    const QRegularExpressionMatch p = pair.match(masked);
    if (!p.hasMatch() || p.capturedEnd() > m.capturedStart() ||
        !joinedByAnd(masked, p.capturedEnd(), m.capturedStart(), m.capturedEnd()))
        return sql;
    const QString ownNumber = QStringLiteral("%1\\.登记号\\s*=\\s*%2\\.登记号");
    const QRegularExpression joined(
        QStringLiteral("\\s+where\\s+(%1|%2)(?=\\s+and\\s)").arg(ownNumber.arg(ea, eb), ownNumber.arg(eb, ea)), options);
    const QRegularExpressionMatch j = joined.match(masked, p.capturedEnd(), QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
    QString out = sql;
    out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("TRUE"));
    const bool joinFirst = j.hasMatch() && j.capturedEnd() <= m.capturedStart();
    const QVector<Token> between =
        joinFirst ? tokenize(masked.mid(j.capturedEnd(), m.capturedStart() - j.capturedEnd())) : QVector<Token>();
    if (joinFirst && !JetDialect::namesADate(between, 0, between.size()))
        out.replace(j.capturedStart(1), j.capturedLength(1), QStringLiteral("TRUE"));
    out.replace(p.capturedStart(), p.capturedLength(),
                p.captured(1) + QStringLiteral(" CROSS JOIN LATERAL (select * from %1 as %2 WHERE %2.登记号=%3.登记号 "
                                               "AND %2.记录顺序 IS NOT NULL ORDER BY %2.记录顺序 DESC LIMIT 1) as %4")
                                    .arg(Schema::kCirculation, c, a, b));
    return out;
}

} // namespace

QString translate(const QString &accessSql, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks, JetDialect::firstTableOf(accessSql), codesInByteOrder);
    return latestHandOverLaterally(join(toks));
}

QString numberedPlaceholders(const QString &sql)
{
    QVector<Token> toks = tokenize(sql);
    int n = 0;
    for (Token &t : toks)
        if (t.kind == Kind::Symbol && t.text == QLatin1String("?"))
            t.text = QStringLiteral("$%1").arg(++n);
    return join(toks);
}

} // namespace PgDialect
