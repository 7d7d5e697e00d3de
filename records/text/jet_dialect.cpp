#include "records/text/jet_dialect.h"

#include "records/text/sql_tokens.h"

#include <QVector>

namespace JetDialect {

using namespace SqlTokens;

namespace {

// One ORDER BY list being read, at one depth of parentheses.
struct OrderList {
    bool active = false;
    int termEnd = -1;        // the last token of the term's expression
    bool collated = false;   // the term names its own collation
    bool afterNulls = false; // "nulls" read: "first" or "last" follows
};

// Gives the term that just ended the code page 936 collation, right after its
// expression (before ASC, DESC, NULLS FIRST and comments).
void finishTerm(QVector<Token> &toks, OrderList &o)
{
    if (o.active && o.termEnd >= 0 && !o.collated)
        toks[o.termEnd].text += QStringLiteral(" COLLATE CP936");
    o.termEnd = -1;
    o.collated = false;
    o.afterNulls = false;
}

// Reads one token of an ORDER BY list at its own depth.
void readOrderToken(QVector<Token> &toks, int i, OrderList &o)
{
    const Token &t = toks[i];
    if (t.text == QLatin1String(",")) {
        finishTerm(toks, o);
    } else if (isWord(t, "limit") || isWord(t, "offset") || t.text == QLatin1String(";")) {
        finishTerm(toks, o);
        o.active = false;
    } else if (isWord(t, "collate")) {
        o.collated = true;
    } else if (isWord(t, "nulls")) {
        o.afterNulls = true;
    } else if (isWord(t, "asc") || isWord(t, "desc") || o.afterNulls || isBlank(t)) {
        // modifiers and blanks after the term's expression
    } else {
        o.termEnd = i;
    }
}

// One pass over the tokens, with one ORDER BY state per depth of parentheses, so the
// work grows with the length of the text only.
void translateTokens(QVector<Token> &toks)
{
    QVector<OrderList> lists(1);
    for (int i = 0; i < toks.size(); ++i) {
        Token &t = toks[i];
        if (t.kind == Kind::DateLiteral)
            t.text = dateLiteral(t.text);
        if (t.text == QLatin1String("(")) {
            if (lists.last().active && !lists.last().afterNulls)
                lists.last().termEnd = i;
            lists.append(OrderList());
        } else if (t.text == QLatin1String(")") && lists.size() > 1) {
            finishTerm(toks, lists.last());
            lists.removeLast();
            if (lists.last().active && !lists.last().afterNulls)
                lists.last().termEnd = i;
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
    }
    finishTerm(toks, lists.last());
}

} // namespace

QString translate(const QString &accessSql)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks);
    return join(toks);
}

SingleTable singleTableOf(const QString &sql)
{
    const QVector<Token> toks = tokenize(sql);
    int i = nextSolid(toks, 0);
    if (i >= toks.size() || !isWord(toks[i], "select"))
        return {};
    // The FROM of the outer statement.
    int depth = 0;
    for (++i; i < toks.size(); ++i) {
        if (toks[i].text == QLatin1String("("))
            ++depth;
        else if (toks[i].text == QLatin1String(")"))
            --depth;
        else if (depth == 0 && (isWord(toks[i], "distinct") || isWord(toks[i], "group")))
            return {};
        else if (depth == 0 && isWord(toks[i], "from"))
            break;
    }
    i = nextSolid(toks, i + 1);
    if (i >= toks.size() || (toks[i].kind != Kind::Word && toks[i].kind != Kind::Bracketed))
        return {};
    SingleTable t;
    t.table = toks[i].text;
    t.alias = t.table;
    int k = nextSolid(toks, i + 1);
    if (k < toks.size() && isWord(toks[k], "as"))
        k = nextSolid(toks, k + 1);
    if (k < toks.size() && toks[k].kind == Kind::Word && !isWord(toks[k], "where") &&
        !isWord(toks[k], "order") && !isWord(toks[k], "group")) {
        t.alias = toks[k].text;
        k = nextSolid(toks, k + 1);
    }
    if (k < toks.size() && !isWord(toks[k], "where") && !isWord(toks[k], "order") &&
        toks[k].text != QLatin1String(";"))
        return {}; // a join or a second table
    return t;
}

QString withRowIdentity(const QString &sql, const SingleTable &t, const QString &idName)
{
    QVector<Token> toks = tokenize(sql);
    const int i = nextSolid(toks, 0);
    toks.insert(i + 1, {Kind::Word, QStringLiteral(" %1.rowid as %2,").arg(t.alias, idName)});
    return join(toks);
}

} // namespace JetDialect
