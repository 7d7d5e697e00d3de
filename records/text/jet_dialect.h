#pragma once
// The Access-dialect SQL texts the windows send, translated in one place for the
// embedded engine.
#include <QString>

namespace JetDialect {

// Rewrites what the engine would not take or would read differently:
//   #2024-3-7# date literals    -> '2024-03-07 00:00:00'
//   delete * from T             -> delete from T (blanks around the star optional)
//   ORDER BY terms              -> compared in code page 936 order, except the
//                                  register number and dates (byte order is theirs)
// Everything else (aliases, comma joins, correlated subqueries, LIKE with Access
// wildcards, which the connection's own like() understands) passes unchanged.
QString translate(const QString &accessSql);

// For a plain one-table SELECT, the table (and the alias it is known by in the
// statement); empty when the statement reads from more than one table.
struct SingleTable {
    QString table;
    QString alias;
    bool isValid() const { return !table.isEmpty(); }
};
SingleTable singleTableOf(const QString &translatedSql);

// The statement with the row identity put in front of the selected columns, so a
// row read can be written back. Only for statements singleTableOf() accepts.
QString withRowIdentity(const QString &translatedSql, const SingleTable &t, const QString &idName);

} // namespace JetDialect
