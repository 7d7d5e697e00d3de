/*
 * Puts a register on an empty PostgreSQL database, all or nothing. Both entry points connect and
 * check the database first, then give layOut a function that writes the rows. layOut runs it after
 * the layout statements, in the same transaction, and commits only if it returns true.
 */
#include "tools/server_database.h"

#include "records/connection.h"
#include "records/copy/restore.h"
#include "records/schema/table_layout.h"
#include "tools/register_copy.h"
#include "tools/shipped_database.h"

#include <functional>

namespace ServerDatabase {

namespace {

// Connects and checks that the database is an empty UTF-8 one.
bool connectEmpty(Connection &db, const ServerSettings &server, QString *error)
{
    // These checks only read and run before any transaction is begun, so a refusal has nothing to
    // undo.
    if (!db.connectServer(server)) {
        *error = QStringLiteral("cannot connect to the server: ") + db.lastError();
        return false;
    }
    if (!TableLayout::storesUtf8(db)) {
        *error = QStringLiteral("the database must use the UTF8 encoding (createdb -E UTF8 -T template0)");
        return false;
    }
    if (!db.tables().isEmpty()) {
        *error = QStringLiteral("the database already holds tables; nothing was changed");
        return false;
    }
    return true;
}

// Lays out the tables and writes the rows `fill` writes, all in one transaction.
bool layOut(Connection &db, const std::function<bool()> &fill, QString *error)
{
    // After the first failure the && skips every later statement, so lastError still tells of the
    // one that failed.
    bool ok = db.begin();
    for (const QString &sql : TableLayout::serverStatements())
        ok = ok && db.engine()->run(sql);
    if (!ok)
        *error = db.lastError();
    // A fill that returns false must have set error itself, as only the rollback follows here.
    ok = ok && fill();
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

} // namespace

bool create(const ServerSettings &server, QString *error)
{
    Connection db;
    if (!connectEmpty(db, server, error))
        return false;
    return layOut(db, [&] {
        if (ShippedDatabase::writeFirstRows(db))
            return true;
        *error = db.lastError();
        return false;
    }, error);
}

// After a false return, scans may still count files that the rollback has undone, so its numbers
// hold only after true.
bool createFromFile(const ServerSettings &server, const QString &file, const QString &password,
                    const QString &scanFolder, ScanCopy::Result *scans, QString *error)
{
    Connection db;
    if (!connectEmpty(db, server, error))
        return false;
    // A file that cannot be used is turned down here, before the transaction opens.
    const Restore::Outcome checked = Restore::checkSource(file, QString(), password);
    if (checked.status != Restore::Status::Done) {
        *error = RegisterCopy::failure(checked, file);
        return false;
    }
    return layOut(db, [&] {
        const Restore::Outcome copied = Restore::copyInto(file, password, db);
        // The rows go first because the scan copy reads the stored paths from them over this same
        // connection. If it fails, the rows are rolled back too.
        if (copied.status == Restore::Status::Done)
            return ScanCopy::copyInto(db, scanFolder, scans, error);
        // The server's own words, cut short: they may quote a whole batch of rows.
        *error = RegisterCopy::failure(copied, file) + QStringLiteral(": ") + db.lastError().left(300);
        return false;
    }, error);
}

} // namespace ServerDatabase
