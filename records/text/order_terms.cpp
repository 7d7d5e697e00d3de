/*
 * Passes once over a statement's tokens and hands each ORDER BY term to the calling dialect, which
 * edits the token texts in place. A stack holds one list per open parenthesis, so a subquery's
 * terms are finished before the outer term goes on. Terms refer to tokens by index, so a rewrite
 * or finisher may change texts but must not insert or remove tokens.
 */
#include "records/text/order_terms.h"

namespace SqlTokens {

namespace {

// One ORDER BY list being read, at one depth of parentheses.
struct OrderList {
    bool active = false;
    OrderTerm term;
};

bool endsOrderList(const Token &t)
{
    return isWord(t, "limit") || isWord(t, "offset") || t.text == QLatin1String(";");
}

void noteExpression(OrderTerm &t, int i)
{
    if (t.start < 0)
        t.start = i;
    // Modifiers later move lastWord alone: in "a desc", end stays on "a", so a wrapper closes
    // there and added text follows "desc".
    t.end = i;
    t.lastWord = i;
}

bool isName(const Token &t) { return t.kind == Kind::Word || t.kind == Kind::Bracketed; }

// Notes the column a term's expression names, bare or after a table's alias, brackets
// removed; nothing when the expression is anything else.
void noteColumn(const QVector<Token> &toks, OrderTerm &term)
{
    // Blanks and comments do not count, so "A . 登记号" still gives three tokens and is read as a
    // qualified column.
    QVector<int> solid;
    for (int i = term.start; i <= term.end; ++i)
        if (!isBlank(toks[i]))
            solid << i;
    const bool qualified = solid.size() == 3 && isName(toks[solid[0]]) && toks[solid[1]].text == QLatin1String(".");
    if ((solid.size() != 1 && !qualified) || !isName(toks[solid.last()]))
        return;
    QString name = toks[solid.last()].text;
    if (toks[solid.last()].kind == Kind::Bracketed)
        name = name.mid(1, name.size() - 2);
    term.columnName = name;
    term.qualifier = qualified ? toks[solid[0]].text : QString();
    term.column = TableLayout::columnOrder(name);
}

// The term read so far has ended: the dialect finishes it, and the next starts afresh.
void endTerm(QVector<Token> &toks, OrderList &o, bool endsStatement, const TermFinish &finish)
{
    // Nothing is finished for a list that never began or a term without an expression.
    if (o.active && o.term.end >= 0) {
        if (!o.term.collated)
            noteColumn(toks, o.term);
        finish(toks, o.term, endsStatement);
    }
    o.term = OrderTerm();
}

// Reads one token of an ORDER BY list at its own depth.
void readOrderToken(QVector<Token> &toks, int i, OrderList &o, bool outermost, const TermFinish &finish)
{
    const Token &t = toks[i];
    OrderTerm &term = o.term;
    if (t.text == QLatin1String(",")) {
        endTerm(toks, o, false, finish);
    } else if (endsOrderList(t)) {
        endTerm(toks, o, outermost, finish);
        o.active = false;
    } else if (isBlank(t)) {
    } else if (isWord(t, "nulls")) {
        term.afterNulls = term.nullsGiven = true;
        term.lastWord = i;
    } else if (term.afterNulls || isWord(t, "asc") || isWord(t, "desc")) {
        // Later words must not reset this: in "desc nulls last", "last" comes through here too.
        term.descending = term.descending || isWord(t, "desc");
        term.lastWord = i;
    } else {
        term.collated = term.collated || isWord(t, "collate");
        noteExpression(term, i);
    }
}

} // namespace

void walkOrderLists(QVector<Token> &toks, const TokenRewrite &rewrite, const TermFinish &finish)
{
    QVector<OrderList> lists(1);
    for (int i = 0; i < toks.size(); ++i) {
        rewrite(toks, i);
        const Token &t = toks[i];
        if (t.text == QLatin1String("(")) {
            // The parentheses belong to the outer term but what they enclose goes to the new list,
            // so the comma in "f(a, b) desc" does not split the term.
            if (lists.last().active && !lists.last().term.afterNulls)
                noteExpression(lists.last().term, i);
            lists.append(OrderList());
        } else if (t.text == QLatin1String(")") && lists.size() > 1) {
            // A subquery's last term never counts as ending the statement.
            endTerm(toks, lists.last(), false, finish);
            lists.removeLast();
            if (lists.last().active && !lists.last().term.afterNulls)
                noteExpression(lists.last().term, i);
        } else if (lists.last().active) {
            readOrderToken(toks, i, lists.last(), lists.size() == 1, finish);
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
    // Without a LIMIT or semicolon the last term is still open here; after one, the list is
    // inactive and this does nothing.
    endTerm(toks, lists.last(), lists.size() == 1, finish);
}

} // namespace SqlTokens
