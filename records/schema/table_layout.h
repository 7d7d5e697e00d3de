#pragma once
// The layout of the register's five tables, kept once for both engines: the encrypted
// file (what the shipped database and every backup hold) and a PostgreSQL server.
// Only the tools that lay out a new register and the backup, which writes a new file,
// create tables; the programs never do so in the register itself.
#include <QString>
#include <QStringList>

class Connection;

namespace TableLayout {

// The statements that lay out the tables and indexes in a new encrypted file, and its
// order keys (schema/order_keys.h).
const QStringList &fileStatements();

// The statements that lay out the tables on an empty server database: first the
// domains and order functions the server's dialect relies on, then the tables with
// their hidden row identity "rowid", then the indexes.
const QStringList &serverStatements();

// True when the server database `db` is connected to keeps its text as UTF-8, which
// the register needs (the move tool lays out only such a database).
bool storesUtf8(Connection &db);

// How the lists order a column by that name (bare, of any table).
enum class ColumnOrder {
    Other, // not one of the register's columns, or numbers or long text
    Bytes, // the register number and dates, whose text sorts so: no collation needed
    Text,  // short text, in code page 936 order
};
ColumnOrder columnOrder(const QString &column);

// A register number's byte order is its code page 936 order only while it is plain
// ASCII, which the program's own numbers are. This SELECT gives a row when some
// register number of the register is not (a partial index answers it at once).
QString plainCodesProbe(bool server);

// True when a unique index of the register keys `table` by `column` alone (the register
// number of the documents).
bool isUniqueColumn(const QString &table, const QString &column);

// The server's index key of the code page 936 order of a short text, `expression`:
// the order key of its first characters only, so that a text of any length fits in an
// index entry. Ordering by this key and then by the whole text's key gives the whole
// text's order.
QString serverTextKey(const QString &expression);

// The numbered columns of `table` that the engine fills in when a row leaves them
// out (用户编号, 单位编号, 记录顺序); on the server each is an identity, as is rowid.
QStringList numberedColumns(const QString &table);

} // namespace TableLayout
