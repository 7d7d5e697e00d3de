/*
 * Opens one SQLite database and runs whole statements on it. open() or openInMemory() has to
 * succeed first, once per handle; without a connection the other calls fail or return empty
 * results. Each call compiles its own statement, steps it and finalizes it before returning, so
 * none stays pending between calls. Transactions are ordinary statements run through exec() on the
 * same connection.
 */
#include "records/file/file_handle.h"

#include "records/text/sql_text.h"
#include "records/file/sqlcipher_engine.h"

#include <QFileInfo>
#include <QList>
#include <QPair>

#include <sqlcipher/sqlite3.h>

namespace records {

namespace {

// The caller finalizes the result. Null also stands for a text without a statement, which SQLite
// accepts but compiles to nothing. Only the first statement of a text is compiled.
sqlite3_stmt *compile(sqlite3 *db, const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (!db || sqlite3_prepare_v2(db, text.constData(), text.size(), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return nullptr;
    }
    bindValues(st, values);
    return st;
}

} // namespace

FileHandle::~FileHandle()
{
    // SQLite usually hands back a connection even when opening fails, so this also closes one
    // whose open() did not succeed.
    if (db_)
        sqlite3_close_v2(db_);
}

FileHandle::Opened FileHandle::open(const QString &path, const QString &password)
{
    if (!QFileInfo(path).isFile())
        return Opened::NoFile;
    // Without SQLITE_OPEN_CREATE, a file that vanishes after the check above is not created anew.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Opened::NotReadable;
    // Set before the key is tried, so that a lock held by another connection is waited for, up to
    // 5 seconds.
    sqlite3_busy_timeout(db_, 5000);
    if (!applyKey(db_, path, password)) {
        // The key did not open page 1: another password, or no database at all.
        const int rc = sqlite3_extended_errcode(db_);
        // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10,
        // SQLITE_IOERR, and so Damaged.
        return (rc & 0xff) == SQLITE_NOTADB || rc == SQLITE_OK ? Opened::NotReadable : Opened::Damaged;
    }
    installTextRules(db_);
    return Opened::Ok;
}

bool FileHandle::openInMemory()
{
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    installTextRules(db_);
    return true;
}

bool FileHandle::exec(const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *st = compile(db_, sql, values);
    if (!st)
        return false;
    int rc;
    // Rows are discarded, but stepping must go on to the end for the statement to do all its work.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Opens no transaction itself: rows written before a refused one stay unless the caller rolls
// back. With no rows at all the result is true.
bool FileHandle::execEach(const QString &sql, const std::function<bool(QVariantList *)> &next)
{
    sqlite3_stmt *st = compile(db_, sql, {});
    if (!st)
        return false;
    QVariantList row;
    bool ok = true;
    while (ok && next(&row)) {
        bindValues(st, row);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // SQLite refuses new bindings on a statement that has not been reset. Clearing them makes
        // a shorter next row leave NULLs instead of the previous row's values.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        row.clear();
    }
    sqlite3_finalize(st);
    return ok;
}

bool FileHandle::forEachRow(const QString &sql, const std::function<bool(const QVariantList &)> &take)
{
    sqlite3_stmt *st = compile(db_, sql, {});
    if (!st)
        return false;
    const int n = sqlite3_column_count(st);
    QVariantList row;
    int rc;
    bool taken = true;
    while (taken && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < n; ++i)
            row << columnValue(st, i);
        // `row` is reused for the next row, so `take` must copy what it wants to keep.
        taken = take(row);
    }
    sqlite3_finalize(st);
    return taken && rc == SQLITE_DONE;
}

// A stored NULL looks the same as no row or an error.
QVariant FileHandle::scalar(const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *st = compile(db_, sql, values);
    if (!st)
        return {};
    const QVariant v = sqlite3_step(st) == SQLITE_ROW ? columnValue(st, 0) : QVariant();
    sqlite3_finalize(st);
    return v;
}

// Views are left out, but SQLite's own tables such as sqlite_sequence are listed. An error midway
// leaves the names read so far.
QStringList FileHandle::tables(const QString &schema)
{
    QStringList names;
    sqlite3_stmt *st = compile(db_, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table'").arg(SqlText::quotedName(schema)), {});
    if (!st)
        return names;
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

QList<QPair<QString, QString>> FileHandle::columns(const QString &schema, const QString &table)
{
    QList<QPair<QString, QString>> cols;
    sqlite3_stmt *st =
        compile(db_, QStringLiteral("PRAGMA %1.table_info(%2)").arg(SqlText::quotedName(schema), SqlText::quotedName(table)), {});
    if (!st)
        return cols;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // In table_info, column 1 is the name and column 2 the declared type. An unknown table
        // gives no rows, hence an empty list.
        const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        cols.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))),
                     type ? QString::fromUtf8(type) : QString()});
    }
    sqlite3_finalize(st);
    return cols;
}

// A plain BEGIN takes no lock until the first read or write.
bool FileHandle::begin() { return exec(QStringLiteral("BEGIN")); }

bool FileHandle::beginLocked() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }

// A COMMIT refused because the file is busy leaves the transaction open, so the caller must retry
// or roll back.
bool FileHandle::commit() { return exec(QStringLiteral("COMMIT")); }

bool FileHandle::rollback() { return exec(QStringLiteral("ROLLBACK")); }

} // namespace records
