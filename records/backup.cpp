/*
 * Copies an encrypted database into a temporary file beside the target, then renames it over the
 * target. The source is checked and exported inside one transaction, and the target is touched
 * only after that has succeeded. On an earlier failure the temporary file is removed and an
 * existing target stays as it was.
 */
#include "records/backup.h"

#include "records/file_handle.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Backup {

namespace {

// Schema name of the attached copy, put unquoted into the SQL text, so it must remain a plain
// identifier.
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

// A plain BEGIN takes no lock in SQLite; the count that follows is the first read and fixes the
// state the export sees.
Result exportInto(records::FileHandle &db, const QString &partial, const QString &password)
{
    if (!db.exec(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(kCopy), {partial, password}))
        return Result::CopyFailed;
    // One read transaction over the whole export: every table is read from one state,
    // the one the check has just read in full.
    bool ok = db.exec(QStringLiteral("BEGIN")) && db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master")).isValid();
    // A sound database yields the single row "ok"; otherwise the first row describes a problem.
    if (ok && db.scalar(QStringLiteral("PRAGMA main.quick_check")).toString() != QLatin1String("ok")) {
        db.exec(QStringLiteral("ROLLBACK"));
        db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCopy));
        return Result::SourceDamaged;
    }
    const QVariant version = db.scalar(QStringLiteral("PRAGMA main.user_version"));
    ok = ok && db.exec(QStringLiteral("SELECT sqlcipher_export('%1')").arg(kCopy)) &&
         db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(kCopy).arg(version.toLongLong()));
    ok = ok && db.exec(QStringLiteral("COMMIT"));
    // The transaction must end before DETACH, which SQLite refuses while one is open.
    if (!ok)
        db.exec(QStringLiteral("ROLLBACK"));
    db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCopy));
    return ok ? Result::Done : Result::CopyFailed;
}

} // namespace

Result copyDatabase(const QString &source, const QString &password, const QString &target)
{
    records::FileHandle db;
    if (db.open(source, password) != records::FileHandle::Opened::Ok)
        return Result::SourceUnreadable;

    const QFileInfo targetInfo(target);
    // The same folder means the same file system, which rename() needs to replace the target in
    // one step. For sw.mdb the name is .sw.mdb. plus six random characters.
    QTemporaryFile partial(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!partial.open())
        return Result::TargetUnwritable;
    partial.close(); // an empty file: the engine writes the copy into it

    const Result exported = exportInto(db, partial.fileName(), password);
    if (exported != Result::Done)
        return exported;
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(targetInfo.absoluteFilePath()).constData()) != 0)
        return Result::CopyFailed;
    // After the rename the temporary name is no longer this object's to delete.
    partial.setAutoRemove(false);
    syncFolder(targetInfo.absolutePath());
    return Result::Done;
}

} // namespace Backup
