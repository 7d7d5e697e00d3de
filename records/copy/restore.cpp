/*
 * Vets a source file, then replaces the rows of the register's tables with its rows through the
 * CopyIn that the target's engine makes. Both run() overloads go through checkSource() before they
 * reach copyChecked(), while copyInto() goes there directly. copyChecked() fixes the order: open,
 * attach the source, lock, empty, fill, log, finish, detach. An Outcome whose status is not Done
 * stops the steps after it and goes back to the caller with the table concerned, where there is
 * one.
 */
#include "records/copy/restore.h"

#include "records/connection.h"
#include "records/copy/copy_in.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/file/file_handle.h"
#include "records/schema.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace Restore {

namespace {

// Device and inode together identify a file, so a link or another spelling of the path still
// counts as the same one. If either stat fails, the canonical paths decide; Qt gives an empty one
// for a file that does not exist, so a missing target never equals an existing source.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Outcome fail(Status s, const QString &table = {}) { return {s, table, {}}; }

// Empties every table and fills it from the attached source, inside what lockTables opened.
Outcome copyTables(CopyIn &in, Source::Attached &source, const Progress &progress)
{
    for (const QString &table : tableOrder())
        if (!in.empty(table))
            return fail(Status::CopyFailed, table);
    // Starts only when every table is empty. The index i is the table's place in tableOrder(), and
    // setNumbering() follows fill() because the numbering depends on the greatest value stored.
    for (int i = 0; i < tableOrder().size(); ++i)
        if (!in.fill(i, source, progress) || !in.setNumbering(tableOrder()[i]))
            return fail(Status::CopyFailed, tableOrder()[i]);
    return {};
}

// The copy from a checked source through the receiving side `engine` makes.
Outcome copyChecked(records::Engine &engine, const QString &source, const QString &password, const Progress &progress)
{
    const std::unique_ptr<CopyIn> in = engine.copyIn(password);
    Outcome outcome = in->open();
    if (outcome.status != Status::Done)
        return outcome;
    // The value read for 用户密码 calls velmora_password(), so the reader must know that function
    // before fill() runs.
    Rules::installPasswordRule(in->reader());
    Source::Attached attached;
    outcome = attached.attach(in->reader(), source, password);
    if (outcome.status != Status::Done)
        return outcome;
    outcome = in->lockTables(tableOrder());
    if (outcome.status == Status::Done)
        outcome = copyTables(*in, attached, progress);
    // The log is kept through the copy, and tells of it.
    if (outcome.status == Status::Done &&
        !in->log({AuditLog::Kind::Restore, QFileInfo(source).fileName(), {}}))
        outcome = fail(Status::CopyFailed, tableOrder().constLast());
    // finish() is called once on either path, with false also after a failed lockTables(). A
    // failed log or commit belongs to no single table, so the last of the order, Schema::kUsers,
    // is named.
    if (outcome.status == Status::Done && !in->finish(true))
        outcome = fail(Status::CopyFailed, tableOrder().constLast());
    else if (outcome.status != Status::Done)
        in->finish(false);
    // Follows finish() because SQLite cannot detach a database while a transaction is open on the
    // handle.
    attached.detach(in->reader());
    return outcome;
}

} // namespace

const QStringList &tableOrder()
{
    static const QStringList order = {Schema::kReportInfo, Schema::kCirculation, Schema::kSenderUnits,
                                      Schema::kDocuments, Schema::kUsers};
    return order;
}

// The cheap tests come first, and sameFile() relies on the source being known to exist. An Access
// file leaves for its own checks before FileHandle tries to open it.
Outcome checkSource(const QString &source, const QString &target, const QString &password)
{
    if (source.trimmed().isEmpty() || !QFileInfo(source).isFile())
        return fail(Status::SourceMissing);
    if (sameFile(source, target))
        return fail(Status::SourceIsTarget);
    if (Source::isAccessFile(source))
        return Source::checkAccessFile(source, password);
    records::FileHandle src;
    switch (src.open(source, password)) {
    case records::FileHandle::Opened::Ok:
        break;
    case records::FileHandle::Opened::NoFile:
        return fail(Status::SourceMissing);
    case records::FileHandle::Opened::NotReadable:
        return fail(Status::SourceUnreadable);
    case records::FileHandle::Opened::Damaged:
        return fail(Status::SourceDamaged);
    }
    // The comparison is case-sensitive: a table whose name differs only in case counts as missing.
    const QStringList present = src.tables();
    for (const QString &table : tableOrder())
        if (!present.contains(table))
            return fail(Status::TableMissing, table);
    // Reads every page: a copy cut off short fails here, before anything is emptied.
    if (src.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QStringLiteral("ok"))
        return fail(Status::SourceDamaged);
    return {};
}

QStringList tableQueries()
{
    QStringList queries;
    for (const QString &table : tableOrder())
        queries << QStringLiteral("select * from ") + table;
    return queries;
}

Outcome run(const QString &source, Connection &target, const QString &password, const Progress &progress)
{
    records::Engine &engine = *target.engine();
    const Outcome checked = checkSource(source, engine.file(), password);
    if (checked.status != Status::Done)
        return checked;
    if (!target.isConnected())
        return fail(Status::TargetUnavailable);
    return copyChecked(engine, source, password, progress);
}

Outcome run(const QString &source, const QString &target, const QString &password, const Progress &progress)
{
    // A source that fails its check is reported before the target is opened at all.
    const Outcome checked = checkSource(source, target, password);
    if (checked.status != Status::Done)
        return checked;
    const std::unique_ptr<records::Engine> engine = records::openFile(target, password);
    if (!engine->isOpen())
        return fail(Status::TargetUnavailable);
    return copyChecked(*engine, source, password, progress);
}

Outcome copyInto(const QString &source, const QString &password, Connection &target, const Progress &progress)
{
    return copyChecked(*target.engine(), source, password, progress);
}

} // namespace Restore
