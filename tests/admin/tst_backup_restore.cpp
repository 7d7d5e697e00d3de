// Backup and restore: a backup restored gives back every row of the five tables byte
// for byte with its keys; the backup's refusals and failures; the sources a restore
// refuses before it changes anything; columns matched by name and copied by type;
// plain passwords hashed on the way in; and a restore killed in the middle. Also an
// office's old register in an Access file: restored whole, its column types copied by
// the same table, and the Access files refused before anything changes.
#include "admin/database_commands.h"
#include "admin/restore_window.h"
#include "admin/settings_window.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "records/copy/backup.h"
#include "records/engine.h"
#include "records/password.h"
#include "records/copy/restore.h"
#include "records/schema.h"
#include "records/schema/table_layout.h"
#include "session/session.h"
#include "tests/admin/admin_support.h"
#include "tests/support/access_register.h"
#include "tools/shipped_database.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A restore that succeeds shows exactly two messages, kQuestion and then kDone; a refused one
// shows its reason in place of kDone.
const QString kDone = QStringLiteral("数据导入完成！");
const QString kQuestion =
    QStringLiteral("此操作会替换掉程序中的数据，为防万一，建议先备份程序数据。现确定要执行此操作么？");

using Snapshot = QList<QList<QVariantList>>;

// Rows are kept table by table in the order of Restore::tableOrder(), which the tests index by
// number: 0 is 报表信息, 1 传阅登记表, 2 来文单位信息表, 3 收文登记表 and 4 用户信息表.
Snapshot snapshot(Connection &db)
{
    Snapshot s;
    for (const QString &t : Restore::tableOrder())
        s << rowsOf(db, t);
    return s;
}

// Changes every table, so a restore has something to undo.
void scribble(Connection &db)
{
    for (const char *sql : {"DELETE FROM 传阅登记表 WHERE 传阅序号='2'", "UPDATE 报表信息 SET 处理笺标题='改过的标题'",
                            "INSERT INTO 来文单位信息表 (单位名称) VALUES ('新单位')", "DELETE FROM 收文登记表 WHERE 登记号='202600001'",
                            "UPDATE 用户信息表 SET 所在部门='改过' WHERE 用户名称='张三'"})
        QVERIFY(db.engine()->run(QString::fromUtf8(sql)));
}

// Makes a backup at `path` through the menu command.
void backUp(AdminFolder &f, const QString &path)
{
    // The path answers the save dialog that the command opens; an empty one stands for a cancelled
    // dialog.
    f.fake.saveFileAnswer = path;
    DatabaseCommands::backup();
}

// Restores from `source` through the restore window; the messages shown.
QStringList restoreThroughWindow(AdminFolder &f, const QString &source)
{
    // Earlier messages, such as the backup's question, are dropped first, so the list returned
    // holds those of this restore alone.
    f.fake.messages.clear();
    RestoreWindow w;
    w.编辑框_源数据库->setText(source);
    w.按钮_执行导入->click();
    return f.fake.texts();
}

// Returns the outcome instead of checking it, because QVERIFY leaves just the function it stands
// in: checked by the caller, a failed statement ends the test itself.
bool run(Connection &db, const QString &sql) { return db.engine()->run(sql); }

// A register large enough that the copy reports progress many times.
void addDocuments(Connection &db, int count)
{
    // One call of arg() fills the lowest marker, %1, and leaves the %05 of printf and the %7 of
    // the remainder as they are; a second arg() would overwrite one of them. Row 1 gets the number
    // 202500001, clear of the 202600001 the folder already holds.
    QVERIFY(run(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                   "INSERT INTO 收文登记表 (登记号,来文标题,来文份数,来文时间,处理状态) SELECT printf('2025%05d', i), "
                                   "'标题'||i, i%7, '2025-01-02 00:00:00', '新登记' FROM n").arg(count)));
}

} // namespace

// Each test builds a program folder of its own, prepares a source file or a target in it, and runs
// the backup or the restore, mostly through the menu command and the window. It then compares the
// messages shown and a snapshot taken before with one taken after. The slots ending in _data
// supply the rows for the slot of the same name.
class BackupRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void proposedName();
    void backupThenRestoreByteForByte();
    void backupIsEncrypted();
    void backupTakesOnlyCommittedRows();
    void backupRefusals_data();
    void backupRefusals();
    void backupReplacesAnExistingFileWhole();
    void backupOfDamagedFileRefused();
    void restoreRefusals_data();
    void restoreRefusals();
    void restoreCancelled();
    void failedTableRollsEverythingBack();
    void columnsMatchedByNameAndType();
    void plainPasswordsHashed();
    void restoreTwiceInOneRun();
    void progressBarsMoveAndPaint();
    void chooseSource();
    void killedRestoreLeavesOldData();
    void accessRegisterRestoredWhole();
    void accessColumnsCopiedByType();
    void accessFileRefusals_data();
    void accessFileRefusals();
};

// Month and day are written without leading zeros: 5 March gives 3月5日, while 13 December keeps
// both its digits.
void BackupRestoreTest::proposedName()
{
    QCOMPARE(DatabaseCommands::proposedBackupName(QDate(2024, 3, 5)), QStringLiteral("Velmora数据备份2024年3月5日.mdb"));
    QCOMPARE(DatabaseCommands::proposedBackupName(QDate(2026, 12, 13)), QStringLiteral("Velmora数据备份2026年12月13日.mdb"));
}

void BackupRestoreTest::backupThenRestoreByteForByte()
{
    AdminFolder f;
    const Snapshot before = snapshot(f.db);
    // Makes sure there are hand-overs to lose; two empty tables would compare equal whatever the
    // restore did.
    QCOMPARE(before[1].size(), 3);
    // The space, the quotes and the Chinese characters check that such a path survives every step
    // from the dialog to the finished file.
    const QString copy = f.folder.path() + QStringLiteral("/备份 'a'.mdb");
    backUp(f, copy);
    QCOMPARE(f.fake.texts(), QStringList{QStringLiteral("此备份只是针对程序数据库，而程序文件夹中的file文件夹如果包含了上传的文件，请进行手动备份。建议先备份file文件夹，再备份数据库。现在要继续执行数据库备份么？")});
    QVERIFY(QFileInfo(copy).isFile());
    scribble(f.db);
    // Without this check, a scribble that changed nothing would let a restore that did nothing
    // pass too.
    QVERIFY(snapshot(f.db) != before);

    QCOMPARE(restoreThroughWindow(f, copy), (QStringList{kQuestion, kDone}));
    const Snapshot after = snapshot(f.db);
    for (int t = 0; t < before.size(); ++t)
        QCOMPARE(after[t], before[t]);
    // Numbering continues above the keys restored.
    f.addUnit(QStringLiteral("再加一个"));
    const auto units = rowsOf(f.db, QStringLiteral("来文单位信息表"));
    // Compares the key of the unit just added with the highest key from before the backup; a
    // number given out twice would fail here.
    QVERIFY(units.last()[0].toLongLong() > before[2].last()[0].toLongLong());
}

void BackupRestoreTest::backupIsEncrypted()
{
    AdminFolder f;
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    backUp(f, copy);
    QFile raw(copy);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // An unencrypted SQLite file begins with this text, and its names could be found in the bytes
    // as plain UTF-8.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains(QStringLiteral("北京市财政局").toUtf8()));
    Connection other;
    // A wrong password may be noticed on connecting or not until the first statement reads a page,
    // so either failure is accepted.
    QVERIFY(!other.connect(copy, QStringLiteral("another password")) || !other.engine()->prepare(QStringLiteral("SELECT * FROM 用户信息表")));
    // Read in the ordinary way, the same file gives both units, so it is a usable copy and not
    // merely unreadable bytes.
    QCOMPARE(rowsOf(copy, QStringLiteral("来文单位信息表")).size(), 2);
}

// A write not yet committed on another connection is not in the copy, and the copy
// does not wait for it.
void BackupRestoreTest::backupTakesOnlyCommittedRows()
{
    AdminFolder f;
    Connection writer;
    QVERIFY(writer.connect(f.folder.databasePath(), Settings::databasePassword()));
    QVERIFY(writer.begin());
    QVERIFY(run(writer, QStringLiteral("INSERT INTO 来文单位信息表 (单位名称) VALUES ('未提交')")));
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    // The writer belongs to this same thread and rolls back only after the copy, so a copy that
    // waited for it to finish could not succeed here.
    QCOMPARE(Backup::copyDatabase(f.folder.databasePath(), Settings::databasePassword(), copy), Backup::Result::Done);
    QVERIFY(writer.rollback());
    // Two units are the ones the folder began with; a third would be the uncommitted 未提交.
    QCOMPARE(rowsOf(copy, QStringLiteral("来文单位信息表")).size(), 2);
}

void BackupRestoreTest::backupRefusals_data()
{
    QTest::addColumn<QString>("user");
    // Answers to the questions asked, in order. With an empty list the question is accepted, as in
    // the tests that set no answers.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("target"); // relative to the folder; empty: the dialog cancelled
    QTest::addColumn<QString>("message"); // the last message shown, "" for none after the question
    QTest::newRow("Admin is not admin") << "Admin" << QList<bool>{} << "b.mdb" << "只有系统管理员能备份数据！请以admin身份登录系统！";
    QTest::newRow("another user") << "张三" << QList<bool>{} << "b.mdb" << "只有系统管理员能备份数据！请以admin身份登录系统！";
    QTest::newRow("question cancelled") << "admin" << QList<bool>{false} << "b.mdb" << "";
    QTest::newRow("dialog cancelled") << "admin" << QList<bool>{} << "" << "";
    QTest::newRow("folder that does not exist") << "admin" << QList<bool>{} << "no/such/folder/b.mdb"
                                                << "数据备份失败：所选位置无法写入文件，请另选位置！";
    // The folder's own database lies at this relative path, so the chosen target is the very file
    // being backed up.
    QTest::newRow("onto the program's own database") << "admin" << QList<bool>{} << "data/sw.mdb"
                                                     << "数据备份失败：不能备份到程序自身的数据库文件！";
}

void BackupRestoreTest::backupRefusals()
{
    QFETCH(QString, user);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, target);
    QFETCH(QString, message);
    AdminFolder f(user);
    const Snapshot before = snapshot(f.db);
    // Hidden entries are listed as well, so that a partly written file left beside the target
    // would show up in the comparison below.
    const QStringList filesBefore = QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    f.fake.answers = answers;
    backUp(f, target.isEmpty() ? QString() : f.folder.path() + QLatin1Char('/') + target);
    QVERIFY(!f.fake.messages.isEmpty());
    // Where no message is expected, the last one shown must be the question itself: cancelling
    // ends the command without a further word.
    if (message.isEmpty())
        QVERIFY(f.fake.messages.last().question);
    else
        QCOMPARE(f.fake.messages.last().text, message);
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
    QCOMPARE(snapshot(f.db), before);
}

// The copy is written beside the target and renamed into place: the file there is
// either the old one or the whole new copy, and nothing else is left in the folder.
void BackupRestoreTest::backupReplacesAnExistingFileWhole()
{
    AdminFolder f;
    const QString copy = f.folder.path() + QStringLiteral("/file/old.mdb");
    QFile old(copy);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    backUp(f, copy);
    // The one message is the question asked before every backup; neither the replacement of the
    // file nor the success adds another.
    QCOMPARE(f.fake.messages.size(), 1);
    // The three accounts are admin, 张三 and 李四: the old content is gone and a whole register stands
    // in its place.
    QCOMPARE(rowsOf(copy, QStringLiteral("用户信息表")).size(), 3);
    QCOMPARE(QDir(f.folder.path() + QStringLiteral("/file")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("old.mdb")});
}

// A file with 8 bytes flipped in its middle opens (its first page is sound), but the
// backup's check of the whole file finds the damage: no copy is made and the user is
// told why.
void BackupRestoreTest::backupOfDamagedFileRefused()
{
    AdminFolder f;
    // The rows make the file long enough that its middle, where the damage goes, lies far from the
    // first page.
    addDocuments(f.db, 3000);
    // Closed before the file is copied byte by byte, so that no open connection is working on it
    // meanwhile.
    f.db.close();
    const QString damaged = f.folder.path() + QStringLiteral("/damaged.mdb");
    QVERIFY(QFile::copy(f.folder.databasePath(), damaged));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // XOR with a value other than zero changes every byte it touches (0x00 becomes 0x5A), and the
    // length stays the same, so the size of the file gives no hint of the damage.
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(bytes[bytes.size() / 2 + i] ^ 0x5A);
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();

    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    QCOMPARE(Backup::copyDatabase(damaged, Settings::databasePassword(), copy), Backup::Result::SourceDamaged);
    QVERIFY(!QFile::exists(copy));
    // The undamaged database goes to the same target without trouble, which shows that the refusal
    // above came from the damage and not from the place or the password.
    QCOMPARE(Backup::copyDatabase(f.folder.databasePath(), Settings::databasePassword(), copy), Backup::Result::Done);
}

// `kind` tells restoreRefusals how to prepare the source. Each message ends by saying that nothing
// was imported, and the test holds the program to that by comparing snapshots.
void BackupRestoreTest::restoreRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("another password") << "password" << "源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。";
    QTest::newRow("a text file") << "text" << "源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。";
    QTest::newRow("an empty file") << "empty" << "源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。";
    QTest::newRow("a table missing") << "table" << "源数据库中缺少数据表【传阅登记表】，数据库结构与本软件不一致。未导入任何数据。";
    QTest::newRow("a copy cut in half") << "truncated" << "源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。";
    QTest::newRow("a copy short of its last pages") << "short" << "源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。";
    QTest::newRow("the program's own file") << "own" << "不能从程序自身正在使用的数据库导入，请选择备份的数据库文件！未导入任何数据。";
    QTest::newRow("the own file by a link") << "link" << "不能从程序自身正在使用的数据库导入，请选择备份的数据库文件！未导入任何数据。";
    QTest::newRow("a typed path that does not exist") << "missing" << "源数据库文件不存在，请重新选择！未导入任何数据。";
    QTest::newRow("no path") << "nothing" << "源数据库文件不存在，请重新选择！未导入任何数据。";
}

void BackupRestoreTest::restoreRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    AdminFolder f;
    addDocuments(f.db, 3000); // a file of many pages, so a cut-off copy loses rows
    const QString dir = f.folder.path();
    QString source = dir + QStringLiteral("/source.mdb");
    if (kind == QStringLiteral("password")) {
        // A sound database of the right structure: the password is all that keeps it from opening.
        QVERIFY(ShippedDatabase::create(source, QStringLiteral("87654321")));
    } else if (kind == QStringLiteral("text") || kind == QStringLiteral("empty")) {
        QFile t(source);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // For "empty" nothing is written, which leaves a file of zero bytes.
        if (kind == QStringLiteral("text"))
            t.write(QByteArray("登记号,来文标题\n202600001,hello\n").repeated(200));
    } else if (kind == QStringLiteral("table") || kind == QStringLiteral("truncated") || kind == QStringLiteral("short")) {
        backUp(f, source);
        // These three kinds start from a real backup, so the missing table or the missing end is
        // the one thing wrong with it.
        if (kind == QStringLiteral("table")) {
            Connection c;
            QVERIFY(c.connect(source, Settings::databasePassword()));
            QVERIFY(run(c, QStringLiteral("DROP TABLE 传阅登记表")));
        } else {
            const qint64 size = QFileInfo(source).size();
            // "short" loses just the last 4 * 1024 = 4096 bytes, the other kind half the file. The
            // beginning stays as it was in both, so looking at the start of the file is not enough
            // to notice.
            QVERIFY(QFile::resize(source, kind == QStringLiteral("short") ? size - 4 * 1024 : size / 2));
        }
    } else if (kind == QStringLiteral("own")) {
        source = f.folder.databasePath();
    } else if (kind == QStringLiteral("link")) {
        // The link has another path but leads to the same file, so comparing the two paths as text
        // would not recognise it.
        QVERIFY(QFile::link(f.folder.databasePath(), source));
    } else if (kind == QStringLiteral("missing")) {
        source = dir + QStringLiteral("/没有这个文件.mdb");
    } else {
        source.clear();
    }
    const Snapshot before = snapshot(f.db);
    // The question comes before the source is examined, so even an empty path shows it first and
    // then the reason.
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, message}));
    QCOMPARE(snapshot(f.db), before);
}

void BackupRestoreTest::restoreCancelled()
{
    AdminFolder f;
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    backUp(f, copy);
    // The data now differ from the copy, so a restore that went ahead in spite of the answer would
    // show in the snapshot.
    scribble(f.db);
    const Snapshot before = snapshot(f.db);
    f.fake.answers = {false};
    QCOMPARE(restoreThroughWindow(f, copy), QStringList{kQuestion});
    QCOMPARE(snapshot(f.db), before);
}

// The source holds a 登记号 twice, which the program's unique index refuses: by then
// three tables were already replaced, and all of it is undone.
void BackupRestoreTest::failedTableRollsEverythingBack()
{
    AdminFolder f;
    const QString source = f.folder.path() + QStringLiteral("/source.mdb");
    backUp(f, source);
    {
        // The block closes this connection before the restore opens the same file.
        Connection c;
        QVERIFY(c.connect(source, Settings::databasePassword()));
        // The copy carries the same unique index, which would refuse the second 202600001 inserted
        // next.
        QVERIFY(run(c, QStringLiteral("DROP INDEX 收文登记表_登记号")));
        QVERIFY(run(c, QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES ('202600001')")));
        // 报表信息 is restored before 收文登记表, so this title has already been written when the duplicate
        // is met; finding it afterwards would mean that the rollback missed a table.
        QVERIFY(run(c, QStringLiteral("UPDATE 报表信息 SET 处理笺标题='来自源'")));
    }
    scribble(f.db);
    const Snapshot before = snapshot(f.db);
    QCOMPARE(restoreThroughWindow(f, source),
             (QStringList{kQuestion, QStringLiteral("数据表【收文登记表】导入失败，已撤销本次导入，原有数据保持不变。")}));
    QCOMPARE(snapshot(f.db), before);
}

// A source column the program lacks is dropped; a program column the source lacks
// keeps its default; a 16-bit integer column is not copied; other values keep their
// bytes.
void BackupRestoreTest::columnsMatchedByNameAndType()
{
    AdminFolder f;
    const QString source = f.folder.path() + QStringLiteral("/source.mdb");
    backUp(f, source);
    {
        Connection c;
        QVERIFY(c.connect(source, Settings::databasePassword()));
        QVERIFY(run(c, QStringLiteral("ALTER TABLE 来文单位信息表 ADD COLUMN 备注 VARCHAR(255)")));
        QVERIFY(run(c, QStringLiteral("UPDATE 来文单位信息表 SET 备注='多余的列'")));
        // Rebuilds the accounts without 所在部门: the wanted columns are copied into `u`, the old
        // table is dropped and `u` takes over its name.
        QVERIFY(run(c, QStringLiteral("CREATE TABLE u AS SELECT 用户编号,用户名称,用户密码,所在单位 FROM 用户信息表")));
        QVERIFY(run(c, QStringLiteral("DROP TABLE 用户信息表")));
        QVERIFY(run(c, QStringLiteral("ALTER TABLE u RENAME TO 用户信息表")));
        // The new table comes from the program's own CREATE statement with a single type changed,
        // so that 来文份数 is the one column to differ.
        QString create = TableLayout::fileStatements().first();
        create.replace(QStringLiteral("CREATE TABLE 收文登记表"), QStringLiteral("CREATE TABLE d"))
            .replace(QStringLiteral("来文份数 INTEGER"), QStringLiteral("来文份数 SMALLINT"));
        QVERIFY(run(c, create));
        // Copies by position, which works because `d` has the same columns in the same order.
        QVERIFY(run(c, QStringLiteral("INSERT INTO d SELECT * FROM 收文登记表")));
        QVERIFY(run(c, QStringLiteral("DROP TABLE 收文登记表")));
        QVERIFY(run(c, QStringLiteral("ALTER TABLE d RENAME TO 收文登记表")));
    }
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, kDone}));
    // 备注 existed in the source alone, and the restore has not added it to the program's table.
    QCOMPARE(f.db.columnsOf(QStringLiteral("来文单位信息表")), (QStringList{"单位编号", "单位名称"}));
    const auto users = rowsOf(f.db, QStringLiteral("用户信息表"));
    QCOMPARE(users.size(), 3);
    QCOMPARE(users[1][1].toString(), QStringLiteral("张三"));
    QCOMPARE(users[1][3].toString(), QStringLiteral("市政府"));
    QVERIFY(users[1][4].isNull()); // 所在部门: not in the source
    // The source held a hash already. That the password still matches shows it was carried over as
    // it was; hashing it a second time would break the sign-in.
    QVERIFY(PasswordHash::matches(users[1][2].toString(), QStringLiteral("zs")));
    const auto docs = rowsOf(f.db, QStringLiteral("收文登记表"));
    QCOMPARE(docs.size(), 2);
    QVERIFY(docs[0][7].isNull()); // 来文份数 was SMALLINT
    // An apostrophe here, and a percent sign and brackets below, have a meaning in SQL or in
    // patterns; they must arrive as plain text.
    QCOMPARE(docs[1][5].toString(), QStringLiteral("沪教'2号"));
    QCOMPARE(docs[1][11].toString(), QStringLiteral("100% [急]"));
}

void BackupRestoreTest::plainPasswordsHashed()
{
    AdminFolder f;
    const QString source = f.folder.path() + QStringLiteral("/source.mdb");
    backUp(f, source);
    {
        Connection c;
        QVERIFY(c.connect(source, Settings::databasePassword()));
        // Two quotes inside an SQL text stand for one, so the password stored is 明文'密码, as the
        // check below expects.
        QVERIFY(run(c, QStringLiteral("UPDATE 用户信息表 SET 用户密码='明文''密码' WHERE 用户名称='张三'")));
        QVERIFY(run(c, QStringLiteral("UPDATE 用户信息表 SET 用户密码=NULL WHERE 用户名称='李四'")));
    }
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, kDone}));
    const auto users = rowsOf(f.db, QStringLiteral("用户信息表"));
    // This account was not touched in the source, so its hash must still fit the password it had.
    QVERIFY(PasswordHash::matches(users[0][2].toString(), QStringLiteral("kelup")));
    QVERIFY(PasswordHash::matches(users[1][2].toString(), QStringLiteral("明文'密码")));
    // A password of NULL comes out as the hash of an empty text, so the account can be matched
    // with an empty password.
    QVERIFY(PasswordHash::matches(users[2][2].toString(), QString()));
}

void BackupRestoreTest::restoreTwiceInOneRun()
{
    AdminFolder f;
    const Snapshot before = snapshot(f.db);
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    backUp(f, copy);
    // The data are changed again before each round, so the second restore has real work to do and
    // must not be hindered by anything the first one left behind.
    for (int i = 0; i < 2; ++i) {
        scribble(f.db);
        QCOMPARE(restoreThroughWindow(f, copy), (QStringList{kQuestion, kDone}));
        QCOMPARE(snapshot(f.db), before);
    }
}

namespace {
// Counts the paint events of the widget it is installed on. Returning false passes each event on,
// so the widget is still drawn.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void BackupRestoreTest::progressBarsMoveAndPaint()
{
    AdminFolder f;
    addDocuments(f.db, 5000);
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    backUp(f, copy);
    f.fake.messages.clear();
    RestoreWindow w;
    // The order matters beyond this list: the snapshots and the table number that the restore
    // reports both follow it.
    QCOMPARE(w.restoreTableList(), (QStringList{"select * from 报表信息", "select * from 传阅登记表", "select * from 来文单位信息表",
                                                "select * from 收文登记表", "select * from 用户信息表"}));
    w.show();
    // A window not yet on the screen receives no paint events, so the counting must wait until it
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PaintCounter rows, tables;
    w.rowBar->installEventFilter(&rows);
    w.tableBar->installEventFilter(&tables);
    w.编辑框_源数据库->setText(copy);
    w.按钮_执行导入->click();
    QCOMPARE(f.fake.texts(), (QStringList{kQuestion, kDone}));
    // With 5002 rows in 收文登记表 and a report at every 1000, there are five full steps, and each must
    // really be drawn while the copy runs, not just once at the end.
    QVERIFY2(rows.paints >= 5, qPrintable(QString::number(rows.paints))); // every 1000 rows of 5002
    // At least one drawing for each of the five tables.
    QVERIFY(tables.paints >= 5);
    QCOMPARE(w.tableBar->value(), 100);
    QCOMPARE(w.rowBar->maximum(), 3); // the last table, 用户信息表
    QCOMPARE(w.rowBar->value(), 3);
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void BackupRestoreTest::chooseSource()
{
    AdminFolder f;
    RestoreWindow w;
    f.fake.openFileAnswer = QStringLiteral("/tmp/x/备份.mdb");
    w.按钮_选择->click();
    QCOMPARE(w.编辑框_源数据库->text(), QStringLiteral("/tmp/x/备份.mdb"));
    // An empty answer stands for a cancelled dialog, which must leave the path chosen before in
    // its place.
    f.fake.openFileAnswer.clear();
    w.按钮_选择->click();
    QCOMPARE(w.编辑框_源数据库->text(), QStringLiteral("/tmp/x/备份.mdb"));
    QCOMPARE(w.windowTitle(), QStringLiteral("数据导入"));
    QCOMPARE(w.size(), QSize(867, 210));
    QCOMPARE(w.编辑框_源数据库->accessibleName(), QStringLiteral("源数据库"));
}

// A child process restores and is killed with SIGKILL while it copies 收文登记表,
// after every table was emptied and three were refilled: the old rows are all there.
void BackupRestoreTest::killedRestoreLeavesOldData()
{
    AdminFolder f;
    const QString copy = f.folder.path() + QStringLiteral("/copy.mdb");
    // Enough rows that the stop at 2000 falls in the middle of the table, with rows both copied
    // and still to come.
    addDocuments(f.db, 5000);
    backUp(f, copy);
    scribble(f.db);
    const Snapshot before = snapshot(f.db);
    // The child writes one byte into this pipe when it has reached the chosen point; the parent
    // waits for it, so the kill does not depend on timing.
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const QByteArray source = copy.toUtf8(), target = f.folder.databasePath().toUtf8();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        Restore::run(QString::fromUtf8(source), QString::fromUtf8(target), Settings::databasePassword(),
                     [&](int table, qint64 done, qint64) {
                         // Table 3 is 收文登记表 in the restore's order. The child stops inside the
                         // progress call, with its transaction still open.
                         if (table == 3 && done >= 2000) {
                             (void)!::write(ready[1], "x", 1);
                             // Sleeps again after any signal it survives, so the copy cannot go on
                             // before the kill.
                             for (;;)
                                 ::pause();
                         }
                     });
        ::_exit(1); // not reached when the copy reports its progress
    }
    ::close(ready[1]);
    // The parent has closed its own writing end. Should the child finish without reaching the
    // point, read() therefore returns 0 and the check fails, instead of waiting for ever.
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close the database,
    // much as in a power cut of the program.
    QVERIFY(::kill(child, SIGKILL) == 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Confirms that the signal ended the child; a normal exit would mean that the restore was not
    // interrupted.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A fresh connection finds the interrupted transaction and undoes it.
    Connection fresh;
    QVERIFY(fresh.connect(f.folder.databasePath(), Settings::databasePassword()));
    QCOMPARE(snapshot(fresh), before);
    // The connection opened before the kill must see the same old rows as the fresh one.
    QCOMPARE(snapshot(f.db), before);
}

// An old register in an Access file, through the restore window: every row and column
// of the five tables as written, 5,000 documents over many pages, and the accounts'
// passwords stored as hashes of what the file held.
void BackupRestoreTest::accessRegisterRestoredWhole()
{
    AdminFolder f;
    const AccessRegister::Size size{5000, 2};
    const QString source = f.folder.path() + QStringLiteral("/old.mdb");
    QVERIFY(AccessRegister::write(source, size, {QStringLiteral("35827146")}));
    // More than 200 * 4096 = 819,200 bytes, so the rows are certain to be spread over many pages.
    QVERIFY(QFileInfo(source).size() > 200 * 4096);
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, kDone}));
    for (const QString &table : Restore::tableOrder()) {
        const auto rows = rowsOf(f.db, table);
        QCOMPARE(rows.size(), AccessRegister::rowCount(table, size));
        // -1 in a table without this column, which no column number equals, so all its values are
        // compared directly.
        const int password = f.db.columnsOf(table).indexOf(QStringLiteral("用户密码"));
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList expected = AccessRegister::storedRow(table, r, size);
            // Checked before the columns are walked, because the loop reads both rows by the same
            // index.
            QCOMPARE(rows[r].size(), expected.size());
            for (int c = 0; c < expected.size(); ++c) {
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(r).arg(c);
                // What is stored is a hash, so it cannot be compared with the expected plain
                // password; it is matched against it instead.
                if (c == password)
                    QVERIFY2(PasswordHash::matches(rows[r][c].toString(), expected[c].toString()), qPrintable(where));
                else
                    QVERIFY2(rows[r][c] == expected[c], qPrintable(where + QStringLiteral(": ") + rows[r][c].toString().left(80) +
                                                                   QStringLiteral(" != ") + expected[c].toString().left(80)));
            }
        }
    }
    const auto documents = rowsOf(f.db, Schema::kDocuments);
    // The long text must arrive at its full length, not cut at some limit of a page or a column.
    QCOMPARE(documents[1][12].toString().size(), AccessRegister::kLongAbstract);
    QVERIFY(documents[3][12].isNull());
    QCOMPARE(documents[4][13], QVariant(QStringLiteral(""))); // empty, not null
}

// Access column types through the copy table: a Double and a Numeric are copied as
// numbers, Yes/No as -1, Memo as text; a 16-bit Integer, a Byte and a Single are not
// copied (the column keeps its default, null); a column the program lacks is dropped.
void BackupRestoreTest::accessColumnsCopiedByType()
{
    using JetWriter::Type;
    AdminFolder f;
    // Starts from the smallest register and replaces one table, so the other four are ordinary and
    // the restore can run to its end.
    QList<JetWriter::Table> tables = AccessRegister::tables({1, 1});
    for (JetWriter::Table &t : tables)
        if (t.name == Schema::kDocuments)
            t = JetWriter::table(Schema::kDocuments,
                                 {{QStringLiteral("登记号"), Type::Memo}, {QStringLiteral("来文份数"), Type::Double},
                                  {QStringLiteral("来文页数"), Type::Integer}, {QStringLiteral("登记人"), Type::Byte},
                                  {QStringLiteral("秘级"), Type::Single}, {QStringLiteral("附件说明"), Type::YesNo},
                                  {QStringLiteral("存档编号"), Type::Numeric}, {QStringLiteral("存档位置"), Type::Currency},
                                  {QStringLiteral("多余的列"), Type::Text}},
                                 {{QStringLiteral("202400001"), 7.0, 12, 3, 1.5, true, -12.5, 3.25, QStringLiteral("丢弃")}});
    const QString source = f.folder.path() + QStringLiteral("/typed.mdb");
    QVERIFY(JetWriter::write(source, tables));
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, kDone}));
    const auto docs = rowsOf(f.db, Schema::kDocuments);
    QCOMPARE(docs.size(), 1);
    const QStringList columns = f.db.columnsOf(Schema::kDocuments);
    // Finds a value by the column's name, since the columns of the file stand in another order
    // than the program's.
    auto cell = [&](const char *name) { return docs[0][columns.indexOf(QString::fromUtf8(name))]; };
    QCOMPARE(cell("登记号").toString(), QStringLiteral("202400001"));
    // The file holds 7.0 as a Double; in the program's integer column it reads as the whole number
    // 7.
    QCOMPARE(cell("来文份数").toLongLong(), 7);
    QVERIFY(cell("来文页数").isNull());
    QVERIFY(cell("登记人").isNull());
    QVERIFY(cell("秘级").isNull());
    QCOMPARE(cell("附件说明").toString(), QStringLiteral("-1"));
    QCOMPARE(cell("存档编号").toDouble(), -12.5);
    QCOMPARE(cell("存档位置").toDouble(), 3.25);
    QVERIFY(!columns.contains(QStringLiteral("多余的列")));
}

void BackupRestoreTest::accessFileRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("another database password") << "password" << "源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。";
    QTest::newRow("no 用户信息表") << "no users" << "源数据库中缺少数据表【用户信息表】，数据库结构与本软件不一致。未导入任何数据。";
    // The two cuts differ in what remains: here the last page is a fragment, in the next row every
    // remaining page is whole and the end of the file is simply absent.
    QTest::newRow("cut off in the middle of a page") << "cut" << "源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。";
    QTest::newRow("cut off after a whole page") << "cut at page" << "源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。";
    QTest::newRow("a column of an unknown type") << "unknown type" << "源数据库数据表【来文单位信息表】的列【单位名称】类型无法识别，数据库结构与本软件不一致。未导入任何数据。";
    QTest::newRow("text not valid in its code page") << "bad text" << "源数据库数据表【收文登记表】中有无法识别的文字（不符合其编码），无法读取全部数据。未导入任何数据。";
}

void BackupRestoreTest::accessFileRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    AdminFolder f;
    const QString source = f.folder.path() + QStringLiteral("/old.mdb");
    QList<JetWriter::Table> tables = AccessRegister::tables({3000, 1});
    JetWriter::Options options;
    if (kind == QStringLiteral("password"))
        options.password = QStringLiteral("87654321");
    for (JetWriter::Table &t : tables) {
        if (kind == QStringLiteral("unknown type") && t.name == Schema::kSenderUnits)
            t.columns[1].code = 0x13;
        if (kind == QStringLiteral("bad text") && t.name == Schema::kDocuments) {
            // A copy of the old row function is kept inside the new one. Calling t.row there
            // instead would call the new function again without end.
            const auto row = t.row;
            t.row = [row](qint64 r) {
                QVariantList v = row(r);
                // Row 2500 of 3000 lies deep in the table, so many good rows are read before the
                // bad one, and the refusal must still leave the program's data alone.
                if (r == 2500)
                    v[11] = QByteArray("\x41\x00\x00\xd8", 4); // "A", then half a surrogate pair
                return v;
            };
        }
    }
    // The accounts are the last table of the list, so this removes 用户信息表.
    if (kind == QStringLiteral("no users"))
        tables.removeLast();
    QVERIFY(JetWriter::write(source, tables, options));
    const qint64 size = QFileInfo(source).size();
    // With 201 pages of 4096 bytes, half is 411,648, and 100 more ends inside a page. Half of a
    // whole number of pages is a multiple of 2048, so the extra 100 cannot land on a boundary.
    if (kind == QStringLiteral("cut"))
        QVERIFY(QFile::resize(source, size / 2 + 100));
    // Whole-number division rounds down to a page: 411,648 / 4096 gives 100, so 409,600 bytes
    // remain.
    if (kind == QStringLiteral("cut at page"))
        QVERIFY(QFile::resize(source, size / 2 / 4096 * 4096));
    addDocuments(f.db, 10);
    const Snapshot before = snapshot(f.db);
    QCOMPARE(restoreThroughWindow(f, source), (QStringList{kQuestion, message}));
    QCOMPARE(snapshot(f.db), before);
}

QTEST_MAIN(BackupRestoreTest)
#include "tst_backup_restore.moc"
