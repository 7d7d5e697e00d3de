#pragma once
// The one walk over a statement's ORDER BY lists that both dialect translations make;
// each finishes a term its own way (a collation, an order key and the place of nulls).
#include "records/schema/table_layout.h"
#include "records/text/sql_tokens.h"

#include <functional>

namespace SqlTokens {

// One term of an ORDER BY list, as the walk found it.
struct OrderTerm {
    int start = -1;          // the first token of the term's expression
    int end = -1;            // its last token
    int lastWord = -1;       // the last token of the term with its modifiers
    bool descending = false;
    bool collated = false;   // the term names its own collation
    bool nullsGiven = false; // the term says where nulls go
    bool afterNulls = false; // "nulls" read: "first" or "last" follows
    // How the register orders the column the term names ("登记号", "A.来文时间",
    // "[来文单位]"); Other for any other expression.
    TableLayout::ColumnOrder column = TableLayout::ColumnOrder::Other;
    QString columnName; // that column, brackets removed; empty for any other expression
    QString qualifier;  // the table or alias before it, as written; empty when bare
};

// Shown each token first, before the walk reads it: a dialect's rewrites of single
// tokens (date literals, LIKE).
using TokenRewrite = std::function<void(QVector<Token> &toks, int i)>;
// Given each term of an ORDER BY list as it ends; `endsStatement` is true for the last
// term of the statement's own, outermost list.
using TermFinish = std::function<void(QVector<Token> &toks, const OrderTerm &term, bool endsStatement)>;

// One pass over the tokens, with one ORDER BY list per depth of parentheses, so the
// work grows with the length of the text only. "delete * from" loses its star.
void walkOrderLists(QVector<Token> &toks, const TokenRewrite &rewrite, const TermFinish &finish);

} // namespace SqlTokens
