#pragma once
// The Access-dialect SQL texts the windows send, translated in one place for the
// PostgreSQL server. The database the schema maker lays out provides the function
// velmora_order() used here.
#include <QString>

namespace JetDialect {
struct SingleTable;
}

namespace PgDialect {

// Rewrites the texts so the server gives the rows the embedded engine gives:
//   #2024-3-7# date literals  -> '2024-03-07 00:00:00' (dates are kept as that text)
//   delete * from T           -> delete from T
//   x LIKE 'pattern'          -> x::text ~ '^regex$', the Access wildcards and sets
//                                matched exactly as the embedded engine matches them
//   ORDER BY term [ASC|DESC]  -> ORDER BY velmora_order(term) ... NULLS FIRST|LAST:
//                                text in code page 936 byte order, and nulls first
//                                ascending and last descending, as on the embedded
//                                engine; the register number and dates by themselves
//                                (their byte order is theirs), a short text column
//                                first by the key its index holds; and last the
//                                tie-break both engines add (JetDialect::tieBreak)
// A LIKE whose pattern is not a quoted text stays as written.
// `codesInByteOrder` as for the file's translation.
QString translate(const QString &accessSql, bool codesInByteOrder = true);

// The ORDER BY list `accessOrder` (" ORDER BY term ...") of a statement whose first table
// is `first`, translated as translate() translates a statement's own ORDER BY.
QString translateOrder(const QString &accessOrder, const JetDialect::SingleTable &first, bool codesInByteOrder = true);

// Access-dialect placeholders ("?") of the records layer's own statements numbered
// the server's way ($1, $2, ...), outside quoted text.
QString numberedPlaceholders(const QString &sql);

} // namespace PgDialect
