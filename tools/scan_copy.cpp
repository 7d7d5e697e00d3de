/*
 * Carries the scans that a register's documents name from a folder into the store that keeps files
 * with the rows. copyInto reads the distinct stored paths through the connection, resolves each
 * one below the folder and stores the content under the path as the document spells it. The rows
 * must therefore be in the register before it is called.
 */
#include "tools/scan_copy.h"

#include "platform/paths.h"
#include "records/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ScanCopy {

namespace {

// The file `parts` names below `folder`: each part as written, or else the one entry of
// its folder that differs only in letter case (a folder copied from Windows).
QString fileBelow(const QString &folder, const QStringList &parts)
{
    // path grows by names as the disk spells them, so each part is looked up in a folder that
    // exists: for a/B.tif on a case-sensitive disk holding A/b.tif it becomes folder/A, then
    // folder/A/b.tif.
    QString path = folder;
    for (const QString &part : parts) {
        const QString exact = path + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        QString found;
        for (const QString &entry : QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (entry.compare(part, Qt::CaseInsensitive) == 0)
                found = entry;
        if (found.isEmpty())
            return {};
        path += QLatin1Char('/') + found;
    }
    // A path that ends at a folder counts as not found.
    return QFileInfo(path).isFile() ? path : QString();
}

// A path shared by several documents comes back once, so its file is stored and counted once.
QStringList storedPaths(Connection &db, QString *error)
{
    records::Engine *e = db.engine();
    auto st = e->prepare(e->translate(QStringLiteral(
        "SELECT DISTINCT 存放路径 FROM 收文登记表 WHERE 存放路径 IS NOT NULL AND 存放路径 <> ''")));
    QStringList paths;
    if (!st) {
        *error = db.lastError();
        return paths;
    }
    while (st->step())
        paths << st->value(0).toString();
    paths.sort(); // the missing ones are listed in this order
    return paths;
}

} // namespace

QString folderOf(const QString &databaseFile)
{
    // Both /old/Data/sw.mdb and /old/sw.mdb give /old/file.
    const QDir dir = QFileInfo(databaseFile).absoluteDir();
    if (dir.dirName().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
        return QFileInfo(dir.absolutePath()).absolutePath() + QStringLiteral("/file");
    return dir.absolutePath() + QStringLiteral("/file");
}

bool copyInto(Connection &db, const QString &folder, Result *result, QString *error)
{
    records::ScanStore *store = db.scans();
    if (!store) {
        *error = QStringLiteral("this register keeps no files with its rows");
        return false;
    }
    // storedPaths returns an empty list on failure and also when no document names a scan, so only
    // the text in error tells them apart; text left there by the caller would pass for a failure.
    error->clear();
    const QStringList paths = storedPaths(db, error);
    if (!error->isEmpty())
        return false;
    for (const QString &stored : paths) {
        const QStringList parts = Paths::attachmentParts(stored);
        const QString path = parts.isEmpty() ? QString() : fileBelow(folder, parts);
        if (path.isEmpty()) {
            result->missing << stored;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        // The key is stored, not path, which may differ from it in letter case.
        if (!store->put(stored, file, QStringLiteral("make_database"))) {
            *error = QStringLiteral("cannot store %1: %2").arg(path, store->lastError());
            return false;
        }
        ++result->copied;
    }
    return true;
}

} // namespace ScanCopy
