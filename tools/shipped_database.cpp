/*
 * Makes a new encrypted register file and writes the rows a register starts with. create lays out
 * the tables, the audit log and those rows in one transaction, while writeFirstRows leaves the
 * transaction to its caller so that the server layout can use it too.
 */
#include "tools/shipped_database.h"

#include "records/audit_log.h"
#include "records/connection.h"
#include "records/schema.h"
#include "records/file/sqlcipher_engine.h"
#include "records/schema/table_layout.h"
#include "tables/accounts.h"
#include "tables/report_info.h"

#include <QFile>
#include <QStringList>

namespace ShippedDatabase {

namespace {

bool fill(Connection &db)
{
    for (const QString &sql : TableLayout::fileStatements())
        if (!db.engine()->run(sql))
            return false;
    for (const QString &sql : AuditLog::fileLayout())
        if (!db.engine()->run(sql))
            return false;
    return writeFirstRows(db);
}

} // namespace

bool writeFirstRows(Connection &db)
{
    const Accounts::Account administrator{Schema::kAdministrator, QStringLiteral("kelup"), QString(), QString()};
    // The caller holds the transaction that lays the register out.
    return Accounts::add(db, administrator, Logged::Within::CallersTransaction) == Accounts::Saved::Stored
        && ReportInfo::write(db, {QStringLiteral("收文处理笺")}, Logged::Within::CallersTransaction);
}

bool create(const QString &path, const QString &password)
{
    // Returning here keeps a file that already existed out of reach of the remove below.
    if (!records::SqlCipherEngine::createFile(path, password))
        return false;
    bool ok = false;
    {
        // The inner block destroys the connection before the remove, since Windows may refuse to
        // delete an open file.
        Connection db;
        ok = db.connect(path, password) && db.begin() && fill(db) && db.commit();
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace ShippedDatabase
