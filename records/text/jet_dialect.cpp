#include "records/text/jet_dialect.h"

#include "records/schema/table_description.h"
#include "records/text/order_terms.h"

#include <QVector>

namespace JetDialect {

using namespace SqlTokens;

namespace {

// Gives a term the code page 936 collation, right after its expression (before ASC,
// DESC, NULLS FIRST and comments), unless it names its own or names a column whose
// byte order is its order: then an index of the column can give the order.
void finishTerm(QVector<Token> &toks, const OrderTerm &term, bool codesInByteOrder)
{
    if (!term.collated && !ordersByBytes(term, codesInByteOrder))
        toks[term.end].text += QStringLiteral(" COLLATE CP936");
}

void rewriteDateLiteral(QVector<Token> &toks, int i)
{
    if (toks[i].kind == Kind::DateLiteral)
        toks[i].text = dateLiteral(toks[i].text);
}

void translateTokens(QVector<Token> &toks, const SingleTable &first, bool codesInByteOrder)
{
    walkOrderLists(
        toks, rewriteDateLiteral,
        [&first, codesInByteOrder](QVector<Token> &all, const OrderTerm &term, bool endsStatement) {
            finishTerm(all, term, codesInByteOrder);
            if (endsStatement)
                all[term.lastWord].text += tieBreak(first, term);
        });
}

// Words that may follow a table in FROM and so name no alias.
bool endsTableName(const Token &t)
{
    for (const char *w : {"where", "order", "group", "having", "limit", "inner", "left", "right", "full", "cross",
                          "join", "natural", "on", "union"})
        if (isWord(t, w))
            return true;
    return false;
}

// The index of the outer statement's FROM, or toks.size(); -1 when the outer statement
// has DISTINCT, GROUP BY or a compound (UNION, INTERSECT, EXCEPT).
int outerFrom(const QVector<Token> &toks)
{
    int depth = 0, from = toks.size();
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].text == QLatin1String("("))
            ++depth;
        else if (toks[i].text == QLatin1String(")"))
            --depth;
        else if (depth != 0)
            continue;
        else if (isWord(toks[i], "distinct") || isWord(toks[i], "group") || isWord(toks[i], "union") ||
                 isWord(toks[i], "intersect") || isWord(toks[i], "except"))
            return -1;
        else if (isWord(toks[i], "from") && from == toks.size())
            from = i;
    }
    return from;
}

bool isName(const Token &t) { return t.kind == Kind::Word || t.kind == Kind::Bracketed; }

// Where the outer statement's first table, and its alias if it has one, stand among
// the tokens; table -1 when the statement reads no table first.
struct FirstTableTokens {
    int table = -1;
    int alias = -1;
};

FirstTableTokens firstTableTokens(const QVector<Token> &toks)
{
    const int select = nextSolid(toks, 0);
    if (select >= toks.size() || !isWord(toks[select], "select"))
        return {};
    const int from = outerFrom(toks);
    const int i = from < 0 ? toks.size() : nextSolid(toks, from + 1);
    if (i >= toks.size() || !isName(toks[i]) || endsTableName(toks[i]))
        return {};
    int k = nextSolid(toks, i + 1);
    if (k < toks.size() && (toks[k].text == QLatin1String("(") || toks[k].text == QLatin1String(".")))
        return {}; // a function's rows, or a table of another schema
    if (k < toks.size() && isWord(toks[k], "as"))
        k = nextSolid(toks, k + 1);
    FirstTableTokens at{i, -1};
    if (k < toks.size() && isName(toks[k]) && !endsTableName(toks[k]))
        at.alias = k;
    return at;
}

// firstTableOf() of a statement already read into tokens.
SingleTable firstTableIn(const QVector<Token> &toks)
{
    const FirstTableTokens at = firstTableTokens(toks);
    if (at.table < 0)
        return {};
    return {toks[at.table].text, toks[at.alias < 0 ? at.table : at.alias].text};
}

QString unbracketed(const QString &name)
{
    return name.startsWith(QLatin1Char('[')) ? name.mid(1, name.size() - 2) : name;
}

// True when `name` (brackets removed) is a column of the register of kind `kind`.
bool isColumnOfKind(const QString &name, TableLayout::Kind kind)
{
    TableLayout::Kind found = TableLayout::Kind::Text;
    return TableLayout::kindOf(unbracketed(name), &found) && found == kind;
}

} // namespace

bool mayOrderByCode(const QString &accessSql)
{
    return accessSql.contains(QStringLiteral("登记号")) && accessSql.contains(QLatin1String("order"), Qt::CaseInsensitive);
}

bool ordersByBytes(const OrderTerm &term, bool codesInByteOrder)
{
    return term.column == TableLayout::ColumnOrder::Bytes && (codesInByteOrder || !ordersByCode(term));
}

bool ordersByCode(const OrderTerm &term) { return isColumnOfKind(term.columnName, TableLayout::Kind::Code); }

QString translate(const QString &accessSql, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks, firstTableIn(toks), codesInByteOrder);
    return join(toks);
}

SingleTable firstTableOf(const QString &sql) { return firstTableIn(tokenize(sql)); }

QString translateOrder(const QString &accessOrder, const SingleTable &first, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessOrder);
    translateTokens(toks, first, codesInByteOrder);
    return join(toks);
}

QString tieBreak(const SingleTable &first, const OrderTerm &last)
{
    if (!first.isValid())
        return {};
    const QString table = unbracketed(first.table);
    const bool ofFirst = last.qualifier.isEmpty() || last.qualifier == first.alias;
    if (ofFirst && TableLayout::isUniqueColumn(table, last.columnName))
        return {};
    return QStringLiteral(", %1.rowid").arg(first.alias);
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
