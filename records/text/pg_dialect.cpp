#include "records/text/pg_dialect.h"

#include "records/text/jet_dialect.h"
#include "records/text/sql_tokens.h"
#include "records/text/text_rules.h"

#include <QVector>

namespace PgDialect {

using namespace SqlTokens;

namespace {

// One ORDER BY list being read, at one depth of parentheses.
struct OrderList {
    bool active = false;
    int termStart = -1;      // the first token of the term's expression
    int termEnd = -1;        // its last token
    int lastWord = -1;       // the last token of the term with its modifiers
    bool descending = false;
    bool nullsGiven = false; // the term says where nulls go
    bool afterNulls = false; // "nulls" read: "first" or "last" follows
};

bool isPlainNumber(const QVector<Token> &toks, int from, int to)
{
    if (from != to || toks[from].kind != Kind::Word)
        return false;
    bool ok = false;
    toks[from].text.toInt(&ok);
    return ok;
}

// The term that just ended gets its code page 936 key and the embedded engine's place
// for nulls. A term that is a column number stays as written.
void finishTerm(QVector<Token> &toks, OrderList &o)
{
    if (o.active && o.termEnd >= 0 && !isPlainNumber(toks, o.termStart, o.termEnd)) {
        toks[o.termStart].text.prepend(QStringLiteral("velmora_order("));
        toks[o.termEnd].text += QLatin1Char(')');
        if (!o.nullsGiven)
            toks[o.lastWord].text += o.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    }
    const bool active = o.active;
    o = OrderList();
    o.active = active;
}

void noteExpression(OrderList &o, int i)
{
    if (o.termStart < 0)
        o.termStart = i;
    o.termEnd = i;
    o.lastWord = i;
}

bool endsOrderList(const Token &t)
{
    return isWord(t, "limit") || isWord(t, "offset") || t.text == QLatin1String(";");
}

// Reads one token of an ORDER BY list at its own depth.
void readOrderToken(QVector<Token> &toks, int i, OrderList &o)
{
    const Token &t = toks[i];
    if (t.text == QLatin1String(",")) {
        finishTerm(toks, o);
    } else if (endsOrderList(t)) {
        finishTerm(toks, o);
        o.active = false;
    } else if (isBlank(t)) {
    } else if (isWord(t, "nulls")) {
        o.afterNulls = o.nullsGiven = true;
        o.lastWord = i;
    } else if (o.afterNulls || isWord(t, "asc") || isWord(t, "desc")) {
        o.descending = o.descending || isWord(t, "desc");
        o.lastWord = i;
    } else {
        noteExpression(o, i);
    }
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

// One pass over the tokens, with one ORDER BY state per depth of parentheses.
// `tieBreak`, when not empty, is added as the last term of the statement's own ORDER BY.
void translateTokens(QVector<Token> &toks, const QString &tieBreak)
{
    QVector<OrderList> lists(1);
    auto finishOuter = [&](OrderList &o) {
        if (o.active && o.termEnd >= 0 && !tieBreak.isEmpty()) {
            const int last = o.lastWord;
            finishTerm(toks, o);
            toks[last].text += tieBreak;
        } else {
            finishTerm(toks, o);
        }
    };
    int previousSolid = -1;
    for (int i = 0; i < toks.size(); ++i) {
        Token &t = toks[i];
        if (t.kind == Kind::DateLiteral)
            t.text = dateLiteral(t.text);
        if (isWord(t, "like"))
            translateLike(toks, i, previousSolid);
        if (t.text == QLatin1String("(")) {
            if (lists.last().active && !lists.last().afterNulls)
                noteExpression(lists.last(), i);
            lists.append(OrderList());
        } else if (t.text == QLatin1String(")") && lists.size() > 1) {
            finishTerm(toks, lists.last());
            lists.removeLast();
            if (lists.last().active && !lists.last().afterNulls)
                noteExpression(lists.last(), i);
        } else if (lists.size() == 1 && lists.last().active && endsOrderList(t)) {
            finishOuter(lists.last());
            lists.last().active = false;
        } else if (lists.last().active) {
            readOrderToken(toks, i, lists.last());
        } else if (isWord(t, "delete")) {
            dropDeleteStar(toks, i);
        } else if (isWord(t, "order")) {
            const int by = nextSolid(toks, i + 1);
            if (by < toks.size() && isWord(toks[by], "by")) {
                lists.last() = OrderList();
                lists.last().active = true;
                i = by;
            }
        }
        if (!isBlank(toks[i]))
            previousSolid = i;
    }
    if (lists.size() == 1)
        finishOuter(lists.last());
    else
        finishTerm(toks, lists.last());
}

} // namespace

QString translate(const QString &accessSql)
{
    QVector<Token> toks = tokenize(accessSql);
    // Rows alike in every term come in the order they were added, as from the
    // embedded engine's sort, when the statement reads one table.
    const JetDialect::SingleTable single = JetDialect::singleTableOf(accessSql);
    translateTokens(toks, single.isValid() ? QStringLiteral(", %1.rowid").arg(single.alias) : QString());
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
