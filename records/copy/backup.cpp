#include "records/copy/backup.h"

#include "records/connection.h"
#include "records/file/file_handle.h"
#include "records/copy/restore.h"
#include "records/text/sql_text.h"
#include "records/file/sqlcipher_engine.h"
#include "records/copy/table_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Backup {

namespace {

const QString kCopy = QStringLiteral("velmora_copy");

// Makes the rename itself durable: the folder's entry is flushed too.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Result exportInto(records::FileHandle &db, const QString &partial, const QString &password)
{
    if (!db.exec(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(kCopy), {partial, password}))
        return Result::CopyFailed;
    // One read transaction over the whole export: every table is read from one state,
    // the one the check has just read in full.
    bool ok = db.exec(QStringLiteral("BEGIN")) && db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master")).isValid();
    if (ok && db.scalar(QStringLiteral("PRAGMA main.quick_check")).toString() != QLatin1String("ok")) {
        db.exec(QStringLiteral("ROLLBACK"));
        db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCopy));
        return Result::SourceDamaged;
    }
    const QVariant version = db.scalar(QStringLiteral("PRAGMA main.user_version"));
    ok = ok && db.exec(QStringLiteral("SELECT sqlcipher_export('%1')").arg(kCopy)) &&
         db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(kCopy).arg(version.toLongLong()));
    ok = ok && db.exec(QStringLiteral("COMMIT"));
    if (!ok)
        db.exec(QStringLiteral("ROLLBACK"));
    db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCopy));
    return ok ? Result::Done : Result::CopyFailed;
}

// Puts the finished copy at the target in one step: the target is either as it was or
// the whole copy.
bool placeFile(const QString &partial, const QFileInfo &target)
{
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    syncFolder(target.absolutePath());
    return true;
}

constexpr int kPageRows = 5000;

// Copies one server table into the new file, page by page in the order the rows were
// added, so neither side holds the whole table at once.
bool copyTable(records::Engine *server, records::FileHandle &out, const QString &table)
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
Result writeServerCopy(Connection &server, const QString &password, const QString &partial)
{
    records::FileHandle out;
    if (!records::SqlCipherEngine::createFile(partial, password) ||
        out.open(partial, password) != records::FileHandle::Opened::Ok)
        return Result::TargetUnwritable;
    for (const QString &sql : TableLayout::fileStatements())
        if (!out.exec(sql))
            return Result::CopyFailed;
    records::Engine *e = server.engine();
    // One snapshot of the server for all five tables, whatever other workstations write.
    if (!e->run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return Result::SourceUnreadable;
    bool ok = out.exec(QStringLiteral("BEGIN"));
    for (const QString &table : Restore::tableOrder())
        ok = ok && copyTable(e, out, table);
    ok = e->run(QStringLiteral("COMMIT")) && ok;
    if (!ok)
        e->run(QStringLiteral("ROLLBACK"));
    return ok && out.exec(QStringLiteral("COMMIT")) ? Result::Done : Result::CopyFailed;
}

} // namespace

Result copyServer(Connection &server, const QString &password, const QString &target)
{
    if (!server.isConnected())
        return Result::SourceUnreadable;
    const QFileInfo targetInfo(target);
    QString partial;
    {
        // Only a free name beside the target: the engine creates the file itself.
        QTemporaryFile name(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                            QStringLiteral(".XXXXXX"));
        if (!name.open())
            return Result::TargetUnwritable;
        partial = name.fileName();
    }
    Result r = writeServerCopy(server, password, partial);
    if (r == Result::Done && !placeFile(partial, targetInfo))
        r = Result::CopyFailed;
    if (r != Result::Done)
        QFile::remove(partial);
    return r;
}

Result copyDatabase(const QString &source, const QString &password, const QString &target)
{
    records::FileHandle db;
    if (db.open(source, password) != records::FileHandle::Opened::Ok)
        return Result::SourceUnreadable;

    const QFileInfo targetInfo(target);
    QTemporaryFile partial(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!partial.open())
        return Result::TargetUnwritable;
    partial.close(); // an empty file: the engine writes the copy into it

    const Result exported = exportInto(db, partial.fileName(), password);
    if (exported != Result::Done)
        return exported;
    if (!placeFile(partial.fileName(), targetInfo))
        return Result::CopyFailed;
    partial.setAutoRemove(false);
    return Result::Done;
}

} // namespace Backup
