/*
 * Fills a new database file from an old one under a temporary name and renames it into place once
 * the copy is complete. It also turns the outcome of a copy into the sentence shown to the user.
 * Ordinary failures are tidied up by the code that meets them, while a signal handler covers a
 * process that is ended midway. The handler finds its paths in static buffers, so one copy at a
 * time can be guarded in a process.
 */
#include "tools/register_copy.h"

#include "tools/shipped_database.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace RegisterCopy {

namespace {

// The file being made, and its journal, removed again when a signal ends the process
// before the copy is complete: a copy that did not finish leaves nothing behind.
// (Only a SIGKILL cannot be met; the next copy into the folder removes what it left.)
char madeFile[4096];
char madeJournal[4096 + 16];
constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// A handler may interrupt the program anywhere, even inside an allocation, so it works on
// ready-made character arrays and calls no Qt function.
void removeMadeAndEnd(int signal)
{
    ::unlink(madeFile);
    ::unlink(madeJournal);
    // With the default action back, the raised signal ends the process, and the parent sees the
    // real cause. With this handler still set, it would be called again.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

class RemovedIfEnded {
public:
    explicit RemovedIfEnded(const QString &path)
    {
        const QByteArray file = QFile::encodeName(path), journal = file + "-journal";
        if (size_t(journal.size()) >= sizeof madeJournal)
            return;
        std::memcpy(madeFile, file.constData(), size_t(file.size()) + 1);
        std::memcpy(madeJournal, journal.constData(), size_t(journal.size()) + 1);
        // The handlers go in last, after both paths are in their buffers, since a signal may
        // arrive at once.
        for (int s : kEndingSignals)
            std::signal(s, removeMadeAndEnd);
    }
    // Sets the default actions, not handlers that were there earlier. It runs when createFile
    // returns, after the rename or the removal.
    ~RemovedIfEnded()
    {
        for (int s : kEndingSignals)
            std::signal(s, SIG_DFL);
    }
};

} // namespace

QString failure(const Restore::Outcome &o, const QString &file)
{
    // There is no default label, so a compiler can warn when a new status has no sentence here.
    switch (o.status) {
    case Restore::Status::Done:
        return {};
    case Restore::Status::SourceMissing:
    case Restore::Status::SourceIsTarget:
        return QStringLiteral("no database file at %1").arg(file);
    case Restore::Status::SourceUnreadable:
        return QStringLiteral("%1 is no database, or does not open with the database password of ini/sys.ini").arg(file);
    case Restore::Status::SourceDamaged:
        return QStringLiteral("%1 is damaged or cut short").arg(file);
    case Restore::Status::SourceEncoded:
        return QStringLiteral("%1 is an Access file whose pages Access encoded; decode it in Access first").arg(file);
    case Restore::Status::TableMissing:
        return QStringLiteral("%1 lacks the table %2").arg(file, o.table);
    case Restore::Status::ColumnUnknown:
        return QStringLiteral("%1: the column %2 of the table %3 has a type of no known kind").arg(file, o.column, o.table);
    case Restore::Status::TextInvalid:
        return QStringLiteral("%1: the table %2 holds text that is not valid in its code page").arg(file, o.table);
    case Restore::Status::TargetUnavailable:
    case Restore::Status::CopyFailed:
        break;
    }
    return QStringLiteral("the rows of %1 could not be copied").arg(o.table);
}

bool createFile(const QString &path, const QString &file, const QString &password, QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists; nothing was changed").arg(path);
        return false;
    }
    // The temporary file lies in the same folder, so the rename at the end stays within one file
    // system.
    const QString made = path + QStringLiteral(".new");
    QFile::remove(made);
    // SQLite would take a journal left beside the new file for its own and roll it back into it.
    QFile::remove(made + QStringLiteral("-journal"));
    const RemovedIfEnded removed(made);
    if (!ShippedDatabase::create(made, password)) {
        *error = QStringLiteral("could not write %1").arg(made);
        return false;
    }
    const Restore::Outcome o = Restore::run(file, made, password);
    // The rename is tried only after a complete copy. QFile::rename does not overwrite, so a file
    // that has appeared at the path meanwhile stays.
    if (o.status != Restore::Status::Done || !QFile::rename(made, path)) {
        *error = o.status != Restore::Status::Done ? failure(o, file) : QStringLiteral("could not write %1").arg(path);
        QFile::remove(made);
        return false;
    }
    return true;
}

} // namespace RegisterCopy
