#include "records/text/jet_dialect.h"

#include "records/schema/order_keys.h"
#include "records/schema/table_description.h"
#include "records/schema.h"
#include "records/text/order_terms.h"

#include <QRegularExpression>
#include <QVector>
#include <algorithm>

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

// How a token changes the depth of parentheses: 1, -1 or 0.
int depthChange(const Token &t)
{
    return t.text == QLatin1String("(") ? 1 : t.text == QLatin1String(")") ? -1 : 0;
}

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

// True when the outer statement selects "*" (of every table it reads).
bool selectsEveryColumn(const QVector<Token> &toks)
{
    const int from = outerFrom(toks);
    int depth = 0;
    for (int i = 0; i < from && i < toks.size(); ++i) {
        depth += depthChange(toks[i]);
        if (depth == 0 && toks[i].text == QLatin1String("*"))
            return true;
    }
    return false;
}

// True when the term is the first of its ORDER BY list.
bool firstOfItsList(const QVector<Token> &toks, const OrderTerm &term)
{
    int i = term.start - 1;
    while (i >= 0 && isBlank(toks[i]))
        --i;
    return i >= 0 && isWord(toks[i], "by");
}

// True when the outer statement's WHERE names a date column: a range of dates, which
// its own index reads at once, and whose documents cluster in any other order (numbers
// and texts are given in the order of the days), so that reading in that order would
// pass over most of the register to find them.
bool filtersByDate(const QVector<Token> &toks)
{
    int depth = 0;
    bool inWhere = false;
    for (const Token &t : toks) {
        depth += depthChange(t);
        if (depth == 0 && (isWord(t, "where") || isWord(t, "order")))
            inWhere = isWord(t, "where");
        if (inWhere && depth == 0 && isName(t) && isColumnOfKind(t.text, TableLayout::Kind::Date))
            return true;
    }
    return false;
}

// True when the ORDER BY that starts at token `order` has one term, the register number
// (of `alias` or bare).
bool ordersByCodeAlone(const QVector<Token> &toks, int order, const QString &alias)
{
    int i = nextSolid(toks, nextSolid(toks, order + 1) + 1);
    if (i + 2 < toks.size() && toks[i + 1].text == QLatin1String(".") && toks[i].text == alias)
        i += 2;
    if (i >= toks.size() || !isName(toks[i]) || !isColumnOfKind(toks[i].text, TableLayout::Kind::Code))
        return false;
    for (int k = i + 1; k < toks.size(); ++k)
        if (toks[k].text == QLatin1String(",") || toks[k].text == QLatin1String("("))
            return false;
    return true;
}

// Where the documents' table stands in a SELECT of them alone (no join, DISTINCT or
// GROUP BY) that does not select "*"; table -1 for any other statement.
FirstTableTokens documentsAlone(const QVector<Token> &toks, const QString &sql)
{
    const FirstTableTokens at = firstTableTokens(toks);
    if (at.table < 0 || unbracketed(toks[at.table].text) != Schema::kDocuments || selectsEveryColumn(toks) ||
        !singleTableOf(sql).isValid())
        return {};
    return at;
}

// The alias the order keys' table is read by, beside the documents.
const QString kKeys = QStringLiteral("排序键");

// Where the outer statement's ORDER BY starts, when the inner statement of a window
// in two steps sorts as the statement does: -1 when the statement has no ORDER BY,
// a LIMIT of its own or a second statement, or orders by a column's number or by a
// name it gives (before token `from`), which the inner statement would read otherwise.
int sortableOrder(const QVector<Token> &toks, int from)
{
    QStringList given;
    int order = -1, depth = 0;
    QString before; // the solid token before this one
    for (int i = 0; i < toks.size(); ++i) {
        const Token &t = toks[i];
        depth += depthChange(t);
        if (isWord(t, "limit") || t.text == QLatin1String(";"))
            return -1;
        if (depth == 0 && isWord(t, "order") && order < 0)
            order = i;
        if (isWord(t, "as") && i < from)
            given << unbracketed(toks[nextSolid(toks, i + 1)].text);
        bool number = false;
        const bool startsTerm = depth == 0 && (before.compare(QLatin1String("by"), Qt::CaseInsensitive) == 0 ||
                                               before == QLatin1String(","));
        if (order >= 0 && (given.contains(unbracketed(t.text)) || (startsTerm && (t.text.toLongLong(&number), number))))
            return -1;
        if (!isBlank(t))
            before = t.text;
    }
    return order;
}

// True when the WHERE between tokens `where` and `order` keeps, among its conditions
// joined by AND, each document's latest hand-over alone:
//   B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号)
// 记录顺序 is the hand-overs' row identity in the file, so each document then meets
// one hand-over at most.
bool keepsLatestHandOver(const QVector<Token> &toks, int where, int order, const QString &a, const QString &b)
{
    const QRegularExpression condition(
        QStringLiteral("^%1 \\. 记录顺序 = \\( select max \\( (\\w+) \\. 记录顺序 \\) from %2 (?:as )?\\1 where \\1 \\. "
                       "登记号 = %3 \\. 登记号 \\)$")
            .arg(QRegularExpression::escape(b), Schema::kCirculation, QRegularExpression::escape(a)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    bool found = false;
    int depth = 0;
    QString previous = QStringLiteral("where");
    for (int i = where + 1; i < order; ++i) {
        if (isBlank(toks[i]))
            continue;
        if (depth == 0 && (isWord(toks[i], "or") || isWord(toks[i], "not")))
            return false;
        if (depth == 0 && !found && toks[i].text.compare(b, Qt::CaseInsensitive) == 0 &&
            (previous.compare(QLatin1String("where"), Qt::CaseInsensitive) == 0 ||
             previous.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)) {
            // The condition's solid tokens, up to the parenthesis that closes its
            // subquery; the next condition, or the end of the WHERE, follows.
            QStringList words;
            int inner = 0, k = i;
            for (; k < order; ++k) {
                if (isBlank(toks[k]))
                    continue;
                words << toks[k].text;
                inner += depthChange(toks[k]);
                if (inner == 0 && toks[k].text == QLatin1String(")"))
                    break;
            }
            const int next = nextSolid(toks, k + 1);
            found = condition.match(words.join(QLatin1Char(' '))).hasMatch() &&
                    (next >= order || isWord(toks[next], "and"));
        }
        depth += depthChange(toks[i]);
        previous = toks[i].text;
    }
    return found;
}

} // namespace

bool namesADate(const QVector<Token> &toks, int from, int to)
{
    for (int i = from; i < to && i < toks.size(); ++i)
        if (isName(toks[i]) && isColumnOfKind(toks[i].text, TableLayout::Kind::Date))
            return true;
    return false;
}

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

QString translateByOrderKeys(const QString &accessSql, bool codesInByteOrder)
{
    QVector<Token> toks = tokenize(accessSql);
    const FirstTableTokens at = documentsAlone(toks, accessSql);
    if (at.table < 0 || filtersByDate(toks))
        return {};
    const SingleTable first = firstTableIn(toks);
    bool keyed = false;
    walkOrderLists(toks, rewriteDateLiteral, [&](QVector<Token> &all, const OrderTerm &term, bool endsStatement) {
        const QString key = OrderKeys::keyColumnOf(term.columnName);
        const bool ofFirst = term.qualifier.isEmpty() || term.qualifier == first.alias;
        if (!endsStatement || term.collated || key.isEmpty() || !ofFirst || !firstOfItsList(all, term)) {
            finishTerm(all, term, codesInByteOrder);
            return;
        }
        // The key's index gives the order, and the row identity after it the order of
        // texts alike, as tieBreak() does.
        for (int i = term.start; i <= term.end; ++i)
            all[i].text.clear();
        all[term.start].text = kKeys + QLatin1Char('.') + key;
        all[term.lastWord].text += QStringLiteral(", %1.文档").arg(kKeys);
        keyed = true;
    });
    if (!keyed)
        return {};
    // Read in the keys' order first; each document is then found by its row identity.
    toks[at.alias < 0 ? at.table : at.alias].text += QStringLiteral(" ON %1.rowid = %2.文档").arg(first.alias, kKeys);
    toks[at.table].text.prepend(QStringLiteral("%1 AS %2 CROSS JOIN ").arg(OrderKeys::keyTable(), kKeys));
    return join(toks);
}

QString windowByRowIdentity(const QString &translatedSql, const QString &window, bool rangeApart)
{
    const QVector<Token> toks = tokenize(translatedSql);
    const FirstTableTokens at = documentsAlone(toks, translatedSql);
    if (at.table < 0 || !filtersByDate(toks))
        return {};
    // One statement, no subquery, its own ORDER BY last.
    const int order = sortableOrder(toks, at.table);
    const auto selects = std::count_if(toks.begin(), toks.end(), [](const Token &t) { return isWord(t, "select"); });
    if (selects != 1 || order < 0)
        return {};
    const int tableEnd = at.alias < 0 ? at.table : at.alias;
    const QString alias = toks[tableEnd].text, rowId = alias + QStringLiteral(".rowid");
    const auto text = [&toks](int from, int to) { return join(toks.mid(from, to - from)); };
    const QString table = text(outerFrom(toks) + 1, tableEnd + 1), orderText = text(order, toks.size());
    QString rows = table + text(tableEnd + 1, toks.size());
    if (rangeApart && ordersByCodeAlone(toks, order, alias))
        rows = QStringLiteral(" (SELECT %1, %2.登记号 FROM%3%4 OFFSET 0) AS %2 %5")
                   .arg(rowId, alias, table, text(tableEnd + 1, order), orderText);
    return text(0, tableEnd + 1) + QStringLiteral(" WHERE %1 IN (SELECT %1 FROM").arg(rowId) + rows + window +
           QStringLiteral(") ") + orderText;
}

QString windowOfLatestHandOvers(const QString &translatedSql, const QString &window)
{
    const QVector<Token> toks = tokenize(translatedSql);
    const FirstTableTokens at = firstTableTokens(toks);
    if (at.table < 0 || at.alias < 0 || unbracketed(toks[at.table].text) != Schema::kDocuments ||
        selectsEveryColumn(toks))
        return {};
    // ",传阅登记表 [as] B WHERE" after the documents.
    int k = nextSolid(toks, at.alias + 1);
    if (k >= toks.size() || toks[k].text != QLatin1String(","))
        return {};
    k = nextSolid(toks, k + 1);
    if (k >= toks.size() || unbracketed(toks[k].text) != Schema::kCirculation)
        return {};
    k = nextSolid(toks, k + 1);
    if (k < toks.size() && isWord(toks[k], "as"))
        k = nextSolid(toks, k + 1);
    if (k >= toks.size() || !isName(toks[k]) || endsTableName(toks[k]))
        return {};
    const int where = nextSolid(toks, k + 1);
    if (where >= toks.size() || !isWord(toks[where], "where"))
        return {};
    const int order = sortableOrder(toks, at.table);
    const QString a = toks[at.alias].text, b = toks[k].text;
    if (order < 0 || !namesADate(toks, where, order) || !keepsLatestHandOver(toks, where, order, a, b))
        return {};
    const auto text = [&toks](int from, int to) { return join(toks.mid(from, to - from)); };
    const int from = outerFrom(toks);
    const QString rowId = a + QStringLiteral(".rowid");
    const QString inner = QStringLiteral("SELECT %1 AS 窗口行 FROM").arg(rowId) + text(from + 1, toks.size()) + window;
    return text(0, from + 1) + QStringLiteral(" (%1) AS 窗口 CROSS JOIN").arg(inner) + text(from + 1, at.alias + 1) +
           QStringLiteral(" ON %1 = 窗口.窗口行").arg(rowId) + text(at.alias + 1, toks.size());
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
