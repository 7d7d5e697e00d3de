// The server engine's backup: a new encrypted file with the layout of the program's own
// file, filled from one read-only snapshot of the server, page by page.
#include "records/server/pg_engine.h"

#include "records/copy/backup.h"
#include "records/copy/restore.h"
#include "records/schema/table_layout.h"
#include "records/file/file_handle.h"
#include "records/file/sqlcipher_engine.h"
#include "records/text/sql_text.h"

namespace records {

namespace {

constexpr int kPageRows = 5000;

// Copies one server table into the new file, page by page in the order the rows were
// added, so neither side holds the whole table at once.
bool copyTable(Engine *server, FileHandle &out, const QString &table)
{
    const QStringList serverColumns = server->columnsOf(table);
    QStringList names, quoted, marks;
    for (const auto &[name, declared] : out.columns(QStringLiteral("main"), table)) {
        (void)declared;
        if (serverColumns.contains(name)) {
            names << name;
            quoted << SqlText::quotedName(name);
            marks << QStringLiteral("?");
        }
    }
    const QString into = SqlText::quotedName(table);
    const QString insert = names.isEmpty() ? QStringLiteral("INSERT INTO main.%1 DEFAULT VALUES").arg(into)
                                           : QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                                                 .arg(into, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const QString page = QStringLiteral("SELECT rowid AS velmora_rowid%1 FROM %2 %3 ORDER BY rowid LIMIT %4")
                             .arg(quoted.isEmpty() ? QString() : QLatin1Char(',') + quoted.join(QLatin1Char(',')), into);
    // A page cut short by a failure must not pass for the end of the table: the rows
    // copied are counted against the snapshot's own count.
    auto counted = server->prepare(QStringLiteral("SELECT count(*) FROM %1").arg(into));
    if (!counted || !counted->step())
        return false;
    const qint64 expected = counted->value(0).toLongLong();
    qint64 copied = 0;
    QString after; // the condition that starts the next page
    for (;;) {
        auto st = server->prepare(page.arg(after).arg(kPageRows));
        if (!st)
            return false;
        int rows = 0;
        const bool written = out.execEach(insert, [&](QVariantList *row) {
            if (!st->step())
                return false;
            ++rows;
            after = QStringLiteral("WHERE rowid > ") + QString::number(st->value(0).toLongLong());
            for (int i = 1; i < st->columnCount(); ++i)
                *row << st->value(i);
            return true;
        });
        copied += rows;
        if (!written)
            return false;
        if (rows < kPageRows)
            return copied == expected;
    }
}

// Writes the layout and every row of the server into the new file at `partial`.
Backup::Result writeServerCopy(PgEngine *e, const QString &password, const QString &partial)
{
    FileHandle out;
    if (!SqlCipherEngine::createFile(partial, password) ||
        out.open(partial, password) != FileHandle::Opened::Ok)
        return Backup::Result::TargetUnwritable;
    for (const QString &sql : TableLayout::fileStatements())
        if (!out.exec(sql))
            return Backup::Result::CopyFailed;
    // One snapshot of the server for all five tables, whatever other workstations write.
    if (!e->beginSnapshot())
        return Backup::Result::SourceUnreadable;
    bool ok = out.begin();
    for (const QString &table : Restore::tableOrder())
        ok = ok && copyTable(e, out, table);
    ok = e->commit() && ok;
    if (!ok)
        e->rollback();
    return ok && out.commit() ? Backup::Result::Done : Backup::Result::CopyFailed;
}

} // namespace

Backup::Result PgEngine::copyOut(const QString &password, const QString &target)
{
    return Backup::writeBeside(target, [&](const QString &partial) { return writeServerCopy(this, password, partial); });
}

} // namespace records
