#include "records/text/pg_dialect.h"

#include "records/text/jet_dialect.h"
#include "records/text/order_terms.h"
#include "records/text/text_rules.h"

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

} // namespace

QString translate(const QString &accessSql, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks, JetDialect::firstTableOf(accessSql), codesInByteOrder);
    return join(toks);
}

QString translateOrder(const QString &accessOrder, const JetDialect::SingleTable &first, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessOrder);
    translateTokens(toks, first, codesInByteOrder);
    return join(toks);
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
