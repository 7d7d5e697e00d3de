/*
 * Lists the running programs by walking the numbered folders of a /proc tree. Each gives the file
 * name behind its exe link, or the text of its comm file when the link yields nothing. A process
 * that gives neither, for instance because it ended during the walk, is left out.
 */
#include "platform/process_table.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProcessTable {

namespace {

QString commandName(const QString &processDir)
{
    QFile comm(processDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    QByteArray name = comm.readAll();
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

QString executableName(const QString &processDir)
{
    QString target = QFile::symLinkTarget(processDir + QStringLiteral("/exe"));
    if (target.isEmpty())
        return commandName(processDir);
    // A program replaced while it runs still counts under its own name.
    const QString deleted = QStringLiteral(" (deleted)");
    // Linux adds this to the link once the file is gone: "/opt/x/tool (deleted)" gives "tool".
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

} // namespace

QStringList executableNames(const QString &procRoot)
{
    QStringList names;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // /proc also holds folders such as "sys"; a process has an all-number name.
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString name = executableName(procRoot + QLatin1Char('/') + entry);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool isRunning(const QStringList &names, const QString &name) { return names.contains(name, Qt::CaseSensitive); }

} // namespace ProcessTable

QStringList Services::runningProgramNames() { return ProcessTable::executableNames(); }
