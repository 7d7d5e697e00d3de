#pragma once
// The Access-dialect SQL texts the windows send, translated in one place for the
// embedded engine.
#include "records/text/order_terms.h"

#include <QString>

namespace JetDialect {

// Rewrites what the engine would not take or would read differently:
//   #2024-3-7# date literals    -> '2024-03-07 00:00:00'
//   delete * from T             -> delete from T (blanks around the star optional)
//   ORDER BY terms              -> compared in code page 936 order, except the
//                                  register number and dates (byte order is theirs),
//                                  and ended with the tie-break of tieBreak()
// Everything else (aliases, comma joins, correlated subqueries, LIKE with Access
// wildcards, which the connection's own like() understands) passes unchanged.
// `codesInByteOrder`: every register number is plain ASCII, so that its byte order is
// its code page 936 order and an index can give it.
QString translate(const QString &accessSql, bool codesInByteOrder = true);
// True when `accessSql` may order by the register number: only then does its
// translation ask whether the register numbers are plain.
bool mayOrderByCode(const QString &accessSql);
// True for a term on the register number, whose order is byte order only while the
// numbers are plain (see translate).
bool ordersByCode(const SqlTokens::OrderTerm &term);
// True for a term whose byte order is its order, so that an index gives it (the register
// number only while `codesInByteOrder`, see translate()).
bool ordersByBytes(const SqlTokens::OrderTerm &term, bool codesInByteOrder);

// The translation of a SELECT of the documents alone, ordered by one short text that has
// an order key (schema/order_keys.h), with the order given by that key instead: the keys'
// table is read first, in its index's order, and each document found by its row
// identity. The rows and their order are translate()'s, as long as every document has
// its keys. Empty for any other statement, one that selects "*" (which would show the
// keys too), or one with a range of dates (read faster through the dates' index).
QString translateByOrderKeys(const QString &accessSql, bool codesInByteOrder = true);

// True when a date column of the register is named between tokens `from` and `to`:
// conditions with a range of dates.
bool namesADate(const QVector<SqlTokens::Token> &toks, int from, int to);

// A window of a list of the documents alone with a range of dates, read in two steps:
// the row identities of the window's rows first, in the statement's order, from what
// its WHERE and ORDER BY name (an index of the dates that holds the register number
// beside them answers that without reading a row); then those rows alone, ordered
// again. Read at once, the engine would read every row of the range to sort them.
// `translatedSql` is either engine's translation and `window` its LIMIT and OFFSET; the
// rows and their order are those of `translatedSql` + `window`. Empty for any other
// statement: a join, a subquery, "*", no ORDER BY, or one that orders by a column's
// number or by a name the statement gives.
// `rangeApart` (the server): a list ordered by the register number alone reads its
// range in a subquery the server plans apart (OFFSET 0), before the order. Else its
// planner, taking the range's documents to be spread over the register, would read the
// numbers' index in order and pass over most of the register, since documents come
// day by day and a range's numbers lie together.
QString windowByRowIdentity(const QString &translatedSql, const QString &window, bool rangeApart = false);

// The same for a circulation list in the file with a range of dates: the documents
// each with its latest hand-over (FROM 收文登记表 as A,传阅登记表 as B WHERE ...
// B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号),
// among conditions joined by AND). The window's documents are found first without
// reading their rows, and only their identities are sorted; the outer statement reads
// those first (CROSS JOIN holds the file's planner to that order), each with its
// hand-over under the same conditions, and orders them again. 记录顺序 is the
// hand-overs' row identity in the file, so each document has one row at most. Empty
// for any other statement.
QString windowOfLatestHandOvers(const QString &translatedSql, const QString &window);

// For a plain one-table SELECT, the table (and the alias it is known by in the
// statement); empty when the statement reads from more than one table.
struct SingleTable {
    QString table;
    QString alias;
    bool isValid() const { return !table.isEmpty(); }
};
SingleTable singleTableOf(const QString &translatedSql);

// For a SELECT of rows of tables (no DISTINCT, GROUP BY or UNION), the first table it
// reads from and its alias; empty otherwise.
SingleTable firstTableOf(const QString &sql);

// What both engines add after `last`, the last term of a SELECT's own ORDER BY, whose
// first table is `first`: its row identity (", A.rowid"), so rows alike in every term
// come in the order they were added (as the embedded engine's stable sort of a table
// read alone gives them), ascending or descending, and every window (LIMIT, OFFSET) of
// the statement finds them in one place. Nothing after a column the first table holds
// unique (the register number), which leaves no rows alike; nothing when `first` is
// empty (see firstTableOf()).
QString tieBreak(const SingleTable &first, const SqlTokens::OrderTerm &last);

// The statement with the row identity put in front of the selected columns, so a
// row read can be written back. Only for statements singleTableOf() accepts.
QString withRowIdentity(const QString &translatedSql, const SingleTable &t, const QString &idName);

} // namespace JetDialect
