#pragma once
// The Access-dialect SQL texts the windows send, translated in one place for the
// embedded engine.
#include "records/text/order_terms.h"

#include <QString>

namespace JetDialect {

struct SingleTable;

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
// The ORDER BY list `accessOrder` (" ORDER BY term ...") of a statement whose first table
// is `first`, translated as translate() translates a statement's own ORDER BY.
QString translateOrder(const QString &accessOrder, const SingleTable &first, bool codesInByteOrder = true);
// True when `accessSql` may order by the register number: only then does its
// translation ask whether the register numbers are plain.
bool mayOrderByCode(const QString &accessSql);
// True for a term on the register number, whose order is byte order only while the
// numbers are plain (see translate).
bool ordersByCode(const SqlTokens::OrderTerm &term);
// True for a term whose byte order is its order, so that an index gives it (the register
// number only while `codesInByteOrder`, see translate()).
bool ordersByBytes(const SqlTokens::OrderTerm &term, bool codesInByteOrder);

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
