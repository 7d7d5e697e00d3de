#pragma once
// The running processes, as the operating system lists them under /proc.
#include <QString>
#include <QStringList>

namespace ProcessTable {

// One name per running process: the file name of its executable, or, where that link
// cannot be read (another user's process), the command name the kernel keeps for it.
// `procRoot` is /proc; tests hand in a folder laid out the same way.
QStringList executableNames(const QString &procRoot = QStringLiteral("/proc"));

// True when a process whose executable name is exactly `name` runs.
bool isRunning(const QStringList &executableNames, const QString &name);

} // namespace ProcessTable
