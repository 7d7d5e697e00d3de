#include "records/copy/backup.h"

#include "records/connection.h"
#include "records/file/file_handle.h"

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
    bool ok = db.begin() && db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master")).isValid();
    if (ok && db.scalar(QStringLiteral("PRAGMA main.quick_check")).toString() != QLatin1String("ok")) {
        db.rollback();
        db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCopy));
        return Result::SourceDamaged;
    }
    const QVariant version = db.scalar(QStringLiteral("PRAGMA main.user_version"));
    ok = ok && db.exec(QStringLiteral("SELECT sqlcipher_export('%1')").arg(kCopy)) &&
         db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(kCopy).arg(version.toLongLong()));
    ok = ok && db.commit();
    if (!ok)
        db.rollback();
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

} // namespace

Result writeBeside(const QString &target, const std::function<Result(const QString &partial)> &write)
{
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
    Result r = write(partial);
    if (r == Result::Done && !placeFile(partial, targetInfo))
        r = Result::CopyFailed;
    if (r != Result::Done)
        QFile::remove(partial);
    return r;
}

Result copy(Connection &source, const QString &password, const QString &target)
{
    if (!source.isConnected())
        return Result::SourceUnreadable;
    return source.engine()->copyOut(password, target);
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
