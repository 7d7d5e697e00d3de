#pragma once
// Replaces the rows of the register's five tables with those of another copy of the
// database, all or nothing.
#include <QString>
#include <QStringList>
#include <functional>

class Connection;

namespace Restore {

// The five tables, in the order they are emptied and filled.
const QStringList &tableOrder();

// The copy queries of the restore window, one for each table of tableOrder().
QStringList tableQueries();

enum class Status {
    Done,
    SourceMissing,  // no file at the source path
    SourceIsTarget, // the source is the program's own database file
    SourceUnreadable, // not a database, or one with another password
    SourceDamaged,  // opens, but its pages cannot all be read (a cut-off copy)
    SourceEncoded,  // an Access file whose pages Access encoded, which cannot be read
    TableMissing,   // the source lacks one of the five tables (see Outcome::table)
    ColumnUnknown,  // an Access column of a type no Access version writes (table, column)
    TextInvalid,    // Access text not valid in its code page (table)
    TargetUnavailable, // the program's own database cannot be opened or locked
    CopyFailed,     // a table could not be copied; everything was rolled back
};

struct Outcome {
    Status status = Status::Done;
    QString table;  // the table concerned, for TableMissing, ColumnUnknown, TextInvalid, CopyFailed
    QString column; // the column concerned, for ColumnUnknown
};

// Called while the copy runs: the table being copied (0-based index into tableOrder),
// the rows of it copied so far and its number of rows.
using Progress = std::function<void(int table, qint64 rowsDone, qint64 rowsTotal)>;

// The source is either one of the register's own files (a backup, another data/sw.mdb)
// or an Access (Jet 3/4) file, told apart by the file's first bytes, not its name.

// Checks the source without changing anything: it exists, is not `target`, opens with
// the password (an Access file: its header carries no other password), holds the five
// tables, and every page of it can be read (an Access file: every value of every row
// of the five tables).
Outcome checkSource(const QString &source, const QString &target, const QString &password);

// Checks the source as above and then, all or nothing, empties the five tables of the
// register `target` is connected to (its file, or the server it is kept on) and fills
// them from the source. Columns are matched by name; each value is copied by the type
// of its source column (text, double, date, 32-bit integer, bytes, boolean; other
// types are left to the column's default); key values are kept; a 用户密码 that is not
// a hash is stored as the hash of its text; the numbering of 用户编号, 单位编号 and
// 记录顺序 goes on past the greatest value stored. No other writer gets in meanwhile;
// nothing is changed unless the whole copy succeeds.
Outcome run(const QString &source, Connection &target, const QString &password, const Progress &progress = {});

// The same restore into the database file `target`, opened with `password`.
Outcome run(const QString &source, const QString &target, const QString &password, const Progress &progress = {});

// The copy itself, from a source already checked: as run() does it, but on a server
// inside the transaction the caller has opened on `target` and ends (moving a
// register onto a server lays out its tables and fills them in one transaction). The
// caller rolls back when it fails.
Outcome copyInto(const QString &source, const QString &password, Connection &target, const Progress &progress = {});

} // namespace Restore
