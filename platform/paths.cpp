#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Paths {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    const QString &o = overrideFolder();
    return o.isEmpty() ? QCoreApplication::applicationDirPath() : o;
}

void setProgramFolder(const QString &folder)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    overrideFolder() = f;
}

QString inProgramFolder(const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString path = programFolder() + QLatin1Char('/') + rel;
    if (QFileInfo::exists(path))
        return path;
    // File names of the program folder are matched without regard to letter case.
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return path;
}

QString databaseFile() { return inProgramFolder(QStringLiteral("data/sw.mdb")); }
QString settingsFile() { return inProgramFolder(QStringLiteral("ini/sys.ini")); }
QString attachmentFolder() { return inProgramFolder(QStringLiteral("file")); }

} // namespace Paths
