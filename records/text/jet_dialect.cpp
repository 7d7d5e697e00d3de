#include "records/text/jet_dialect.h"

#include "records/copy/table_description.h"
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
    const bool bytes = term.column == TableLayout::ColumnOrder::Bytes && (codesInByteOrder || !ordersByCode(term));
    if (!term.collated && !bytes)
        toks[term.end].text += QStringLiteral(" COLLATE CP936");
}

void translateTokens(QVector<Token> &toks, const SingleTable &first, bool codesInByteOrder)
{
    walkOrderLists(
        toks,
        [](QVector<Token> &all, int i) {
            if (all[i].kind == Kind::DateLiteral)
                all[i].text = dateLiteral(all[i].text);
        },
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

// firstTableOf() of a statement already read into tokens.
SingleTable firstTableIn(const QVector<Token> &toks)
{
    const int select = nextSolid(toks, 0);
    if (select >= toks.size() || !isWord(toks[select], "select"))
        return {};
    const int from = outerFrom(toks);
    const int i = from < 0 ? toks.size() : nextSolid(toks, from + 1);
    if (i >= toks.size() || (toks[i].kind != Kind::Word && toks[i].kind != Kind::Bracketed) || endsTableName(toks[i]))
        return {};
    SingleTable t{toks[i].text, toks[i].text};
    int k = nextSolid(toks, i + 1);
    if (k < toks.size() && (toks[k].text == QLatin1String("(") || toks[k].text == QLatin1String(".")))
        return {}; // a function's rows, or a table of another schema
    if (k < toks.size() && isWord(toks[k], "as"))
        k = nextSolid(toks, k + 1);
    if (k < toks.size() && (toks[k].kind == Kind::Word || toks[k].kind == Kind::Bracketed) && !endsTableName(toks[k]))
        t.alias = toks[k].text;
    return t;
}

} // namespace

bool mayOrderByCode(const QString &accessSql)
{
    return accessSql.contains(QStringLiteral("登记号")) && accessSql.contains(QLatin1String("order"), Qt::CaseInsensitive);
}

bool ordersByCode(const OrderTerm &term)
{
    TableLayout::Kind kind = TableLayout::Kind::Text;
    return TableLayout::kindOf(term.columnName, &kind) && kind == TableLayout::Kind::Code;
}

QString translate(const QString &accessSql, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks, firstTableIn(toks), codesInByteOrder);
    return join(toks);
}

SingleTable firstTableOf(const QString &sql) { return firstTableIn(tokenize(sql)); }

QString tieBreak(const SingleTable &first, const OrderTerm &last)
{
    if (!first.isValid())
        return {};
    QString table = first.table;
    if (table.startsWith(QLatin1Char('[')))
        table = table.mid(1, table.size() - 2);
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
