/*
 * Runs the backup and the initialisation of the database, both open only to the administrator's
 * account. Each command goes through its checks in a fixed order, first the account, then the
 * user's consent, then the target file or the connection, and touches data only when all have
 * passed. The backup reads through a connection of its own, while the initialisation works on the
 * one the main window hands in. Every question and message goes through services().
 */
#include "admin/database_commands.h"

#include "platform/paths.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "records/copy/backup.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "records/schema.h"
#include "session/session.h"
#include "tables/documents.h"

#include <QFileInfo>

namespace DatabaseCommands {

namespace {

const QString kBackupRefused = QStringLiteral("只有系统管理员能备份数据！请以admin身份登录系统！");
const QString kBackupQuestion = QStringLiteral(
    "此备份只是针对程序数据库，而程序文件夹中的file文件夹如果包含了上传的文件，请进行手动备份。"
    "建议先备份file文件夹，再备份数据库。现在要继续执行数据库备份么？");
const QString kInitRefused = QStringLiteral("只有系统管理员admin可以执行此操作！");
const QString kInitQuestion =
    QStringLiteral("本操作会清空系统数据库中的全部数据，是系统恢复到初始状态。是否要继续执行此操作？");
const QString kInitNoConnection = QStringLiteral("数据库连接失败，无法继续执行初始化操作！");
const QString kInitDone = QStringLiteral("系统初始化操作完成！");

bool signedInAsAdministrator() { return session().UserName == Schema::kAdministrator; }

// Meant for failures only: Done would fall into the default branch and be told as an incomplete
// write, so backup() tests for it first.
QString backupFailedText(Backup::Result r)
{
    switch (r) {
    case Backup::Result::SourceUnreadable:
        return QStringLiteral("数据备份失败：无法读取程序数据库！");
    case Backup::Result::SourceDamaged:
        return QStringLiteral("数据备份失败：程序数据库文件已损坏，请从以前的备份中恢复数据库文件！");
    case Backup::Result::TargetUnwritable:
        return QStringLiteral("数据备份失败：所选位置无法写入文件，请另选位置！");
    default:
        return QStringLiteral("数据备份失败：备份文件未能完整写入，未留下备份文件！");
    }
}

// The register is read through a connection of its own, so the backup's read
// transaction leaves the main window's connection alone.
Backup::Result backUp(const QString &target)
{
    Connection source;
    if (!RecordStore::connect(source))
        return Backup::Result::SourceUnreadable;
    return Backup::copy(source, Settings::databasePassword(), target);
}

} // namespace

QString proposedBackupName(const QDate &day)
{
    // Midnight is taken in UTC because it exists on every day there, whereas local midnight can be
    // skipped by a clock change.
    return QStringLiteral("Velmora数据备份") + DateText::toText(QDateTime(day, QTime(0, 0), Qt::UTC)) +
           QStringLiteral(".mdb");
}

void backup()
{
    if (!signedInAsAdministrator()) {
        services().inform(kBackupRefused);
        return;
    }
    if (!services().ask(kBackupQuestion))
        return;
    const QString target = services().chooseSaveFile(QStringLiteral("数据备份"), QStringLiteral("MDB文件 (*.mdb)"),
                                                     proposedBackupName(services().now().date()));
    if (target.isEmpty())
        return;
    const QString database = Paths::databaseFile();
    // Canonical paths resolve links and relative parts, so the program's own file is recognised
    // under another spelling too. The existence test comes first because canonicalFilePath() is
    // empty for a missing file, and two missing files would otherwise compare as equal.
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(database).canonicalFilePath()) {
        services().inform(QStringLiteral("数据备份失败：不能备份到程序自身的数据库文件！"));
        return;
    }
    const Backup::Result r = backUp(target);
    if (r != Backup::Result::Done)
        services().inform(backupFailedText(r));
}

bool administratorOnly()
{
    if (signedInAsAdministrator())
        return true;
    services().inform(kInitRefused);
    return false;
}

// False means refused or not connected. A cancelled question gives true although nothing was
// emptied, because the caller reads the result as "reload the list".
bool initialise(Connection &mainConnection, const InitProgress &progress)
{
    if (!administratorOnly())
        return false;
    if (!services().ask(kInitQuestion))
        return true;
    // An open connection is used as it is; connecting is tried only when there is none.
    if (!mainConnection.isConnected() && !RecordStore::connect(mainConnection)) {
        services().inform(kInitNoConnection);
        return false;
    }
    // Shown only after the last early return, so that no refusal, Cancel or failed connection
    // leaves the progress display open.
    progress.show();
    Documents::emptyRegister(mainConnection, [&progress](int step, const QString &table, bool emptied) {
        if (!emptied)
            services().inform(table + QStringLiteral("  数据清除失败！"));
        progress.step(step);
    });
    progress.close();
    services().inform(kInitDone);
    return true;
}

} // namespace DatabaseCommands
