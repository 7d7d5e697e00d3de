/*
 * Works out file locations from two overridable folders and turns attachment paths from their
 * stored backslash form into real ones and back. The register folder falls back to the program
 * folder, and that to the directory of the executable. Both are looked up afresh on each call, so
 * a path kept from before a change still names the old place. Setting the program folder also
 * resets the register folder, so a separate register folder has to be set after it.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Paths {

namespace {

QString &programOverride()
{
    static QString folder;
    return folder;
}

QString &registerOverride()
{
    static QString folder;
    return folder;
}

QString withoutTrailingSeparator(const QString &folder)
{
    QString f = folder;
    // The size check keeps a lone "/" as the root; cut to an empty text it would count as no
    // override.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

QString inFolder(const QString &folder, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString path = folder + QLatin1Char('/') + rel;
    // An exact match wins, so the folder is listed only when the name as written is absent.
    if (QFileInfo::exists(path))
        return path;
    // File names of the folder are matched without regard to letter case.
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    // Nothing matched: the joined path still goes back, so a caller can name a file yet to be
    // made.
    return path;
}

} // namespace

QString programFolder()
{
    const QString &o = programOverride();
    // Without an override this needs the QCoreApplication object to exist already.
    return o.isEmpty() ? QCoreApplication::applicationDirPath() : o;
}

void setProgramFolder(const QString &folder)
{
    programOverride() = withoutTrailingSeparator(folder);
    registerOverride() = programOverride();
}

QString registerFolder()
{
    const QString &o = registerOverride();
    return o.isEmpty() ? programFolder() : o;
}

void setRegisterFolder(const QString &folder) { registerOverride() = withoutTrailingSeparator(folder); }

QString inProgramFolder(const QString &relative) { return inFolder(programFolder(), relative); }
QString inRegisterFolder(const QString &relative) { return inFolder(registerFolder(), relative); }

QString databaseFile() { return inRegisterFolder(QStringLiteral("data/sw.mdb")); }
QString settingsFile() { return inRegisterFolder(QStringLiteral("ini/sys.ini")); }
QString attachmentFolder() { return inRegisterFolder(QStringLiteral("file")); }

QString shownAttachmentPath(const QString &storedPath)
{
    if (storedPath.isEmpty())
        return QString();
    QString relative = storedPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // No separator is added because the stored path brings its own: "\file\a.pdf" becomes
    // "/file/a.pdf" after the folder.
    return registerFolder() + relative;
}

QString storedPathShownAt(const QString &shownPath)
{
    // The closing slash keeps a sibling folder such as "file2/" from matching.
    const QString folder = registerFolder() + QStringLiteral("/file/");
    if (!shownPath.startsWith(folder))
        return QString();
    QString stored = kStoredFolder + shownPath.mid(folder.size());
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return stored;
}

QStringList attachmentParts(const QString &storedPath)
{
    if (!storedPath.startsWith(kStoredFolder))
        return {};
    QString relative = storedPath.mid(kStoredFolder.size());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    // split() keeps empty parts, so a bare "\file\" or a doubled separator as in "\file\a\\b.pdf"
    // yields an empty list.
    for (const QString &part : parts)
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..") || part.contains(QChar(0)))
            return {};
    return parts;
}

} // namespace Paths
