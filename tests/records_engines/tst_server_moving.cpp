// A register moved from its file onto a private PostgreSQL server, listed there,
// backed up from the server into a file and restored from that file into a fresh
// server database: every row of the five tables the same at each step, the accounts
// still sign in, and numbering goes on past the rows restored. Also the failures:
// bad sources leave the old rows, a move that fails leaves the database empty, a
// server gone away leaves no backup file; and the initialisation on the server. An
// office's old Access file moves with the command an office runs, onto the server and
// into a new folder's file. A restore into the server keeps every awkward value exact,
// names a refused row in the server's words, and survives the server going away while
// the rows stream in.
#include "admin/database_commands.h"
#include "admin/restore_window.h"
#include "lists/list_queries.h"
#include "platform/refill_combo_box.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/copy/restore.h"
#include "records/schema.h"
#include "records/file/sqlcipher_engine.h"
#include "session/session.h"
#include "shell/login_window.h"
#include "tests/admin/admin_support.h"
#include "tests/support/access_register.h"
#include "tests/support/private_server.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"
#include "tools/server_database.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "register/attachments.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <limits>
#include <optional>

namespace {

const QString kDone = QStringLiteral("数据导入完成！");
const QString kRestoreQuestion =
    QStringLiteral("此操作会替换掉程序中的数据，为防万一，建议先备份程序数据。现确定要执行此操作么？");
const QString kBackupQuestion = QStringLiteral(
    "此备份只是针对程序数据库，而程序文件夹中的file文件夹如果包含了上传的文件，请进行手动备份。"
    "建议先备份file文件夹，再备份数据库。现在要继续执行数据库备份么？");

using Rows = QList<QVariantList>;

QList<Rows> snapshot(Connection &db)
{
    QList<Rows> s;
    for (const QString &t : Restore::tableOrder())
        s << rowsOf(db, t);
    return s;
}

// The five tables of `to` hold the rows of `from`, column by column, in the same
// order; a 用户密码 kept in the clear in `from` is a hash of that text in `to`.
void compareRegisters(Connection &from, Connection &to)
{
    for (const QString &table : Restore::tableOrder()) {
        QCOMPARE(to.columnsOf(table), from.columnsOf(table));
        const int password = from.columnsOf(table).indexOf(QStringLiteral("用户密码"));
        const Rows a = rowsOf(from, table), b = rowsOf(to, table);
        QVERIFY2(!a.isEmpty(), qPrintable(table));
        QCOMPARE(b.size(), a.size());
        for (int r = 0; r < a.size(); ++r)
            for (int c = 0; c < a[r].size(); ++c) {
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(r).arg(c);
                if (c == password && !PasswordHash::isHash(a[r][c].toString()))
                    QVERIFY2(PasswordHash::matches(b[r][c].toString(), a[r][c].toString()), qPrintable(where));
                else
                    QVERIFY2(b[r][c] == a[r][c], qPrintable(where + QStringLiteral(": ") + b[r][c].toString() +
                                                           QStringLiteral(" != ") + a[r][c].toString()));
            }
    }
}

// The five tables of `db` hold what an Access register of `size` holds, column by
// column; the accounts' passwords, kept in the clear in the file, are hashes of them.
void compareWithAccessRegister(Connection &db, AccessRegister::Size size)
{
    for (const QString &table : Restore::tableOrder()) {
        const Rows rows = rowsOf(db, table);
        QCOMPARE(rows.size(), AccessRegister::rowCount(table, size));
        const int password = db.columnsOf(table).indexOf(QStringLiteral("用户密码"));
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList expected = AccessRegister::storedRow(table, r, size);
            QCOMPARE(rows[r].size(), expected.size());
            for (int c = 0; c < expected.size(); ++c) {
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(r).arg(c);
                if (c == password)
                    QVERIFY2(PasswordHash::matches(rows[r][c].toString(), expected[c].toString()), qPrintable(where));
                else
                    QVERIFY2(rows[r][c] == expected[c], qPrintable(where + QStringLiteral(": ") + rows[r][c].toString().left(80)));
            }
        }
    }
}

bool run(Connection &db, const QString &sql) { return db.engine()->run(sql); }

void addAccount(Connection &db, const QString &name, const QString &stored)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 用户信息表"));
    rs.addNew();
    rs.setText("用户名称", name);
    rs.setText("用户密码", stored);
    rs.setText("所在单位", QStringLiteral("市政府"));
    rs.setText("所在部门", QStringLiteral("办公室"));
    QVERIFY(rs.update());
}

// Text that an array literal, a quoting slip or a cut-off would spoil.
QString awkwardText()
{
    QString s = QStringLiteral("关于\"{甲,乙}\"的\\说明 O'Brien NULL\n第二行\t");
    while (s.size() < 40000)
        s += QStringLiteral("来文摘要很长，逐字保存。");
    return s;
}

// The old register in the program folder's file: the list fixture (Chinese text,
// quotes, empty and null dates), one document with a long abstract and awkward text,
// hand-overs with a gap in their numbering, accounts with a hashed and a clear
// password, units with a gap in theirs.
void writeOldRegister(Connection &db)
{
    writeListFixture(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表"));
    rs.addNew();
    rs.setText("登记号", QStringLiteral("202600013"));
    rs.setText("来文标题", awkwardText().left(200));
    rs.setText("来文摘要", awkwardText());
    rs.setText("拟办意见", QString(""));
    rs.setText("附件说明", QStringLiteral("NULL"));
    QVERIFY(rs.update());
    QVERIFY(run(db, QStringLiteral("DELETE FROM 传阅登记表 WHERE 登记号='202600004' AND 传阅序号='1'")));
    addAccount(db, QStringLiteral("张三"), PasswordHash::make(QStringLiteral("zs")));
    addAccount(db, QStringLiteral("李四"), QStringLiteral("ls")); // from before passwords were hashed
    for (const char *unit : {"北京市财政局", "已撤销的单位", "上海市教委"})
        QVERIFY(run(db, QStringLiteral("INSERT INTO 来文单位信息表 (单位名称) VALUES ('%1')").arg(QString::fromUtf8(unit))));
    QVERIFY(run(db, QStringLiteral("DELETE FROM 来文单位信息表 WHERE 单位名称='已撤销的单位'")));
}

// The old register written into the folder's own file.
bool writeOldRegisterInto(const ProgramFolder &folder)
{
    Connection file;
    if (!file.connect(folder.databasePath(), Settings::databasePassword()))
        return false;
    writeOldRegister(file);
    return true;
}

// Every row of the list the query shows, as the texts of its cells.
QStringList listed(Connection &db, const QString &query)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(query);
    QStringList rows;
    for (int i = rs.recordCount(); i > 0; --i, rs.moveNext()) {
        QStringList cells;
        for (int c = 0; c < rs.fieldCount(); ++c)
            cells << rs.text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

bool signsIn(const QString &name, const QString &password)
{
    resetSession();
    LoginWindow w;
    w.组合框_用户名称->lineEdit()->setText(name);
    w.编辑框_用户密码->setText(password);
    QTest::mouseClick(w.按钮_登录, Qt::LeftButton);
    return w.result() == QDialog::Accepted && session().UserName == name;
}

QStringList restoreThroughWindow(FakeServices &fake, const QString &source)
{
    fake.messages.clear();
    RestoreWindow w;
    w.编辑框_源数据库->setText(source);
    w.按钮_执行导入->click();
    return fake.texts();
}

// The table sql of every table and index of a database file, in order, and its
// user_version: what makes two files the same format.
QStringList layoutOf(const QString &file)
{
    Connection db;
    db.connect(file, Settings::databasePassword());
    QStringList out;
    auto st = db.engine()->prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
    while (st && st->step())
        out << st->value(0).toString() + QLatin1Char(' ') + st->value(1).toString() + QLatin1Char(' ') + st->value(2).toString();
    auto version = db.engine()->prepare(QStringLiteral("PRAGMA user_version"));
    if (version && version->step())
        out << QStringLiteral("user_version ") + version->value(0).toString();
    return out;
}

} // namespace

class ServerMovingTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    int made_ = 0;

    // A new empty database on the private server.
    ServerSettings emptyDatabase()
    {
        const QString name = QStringLiteral("moving_%1").arg(++made_);
        if (!server_.createDatabase(name))
            qWarning("%s", qPrintable(server_.error()));
        return server_.settings(name);
    }
    // The folder's file moved onto a new database; unset settings (and the reason as a
    // warning) when the move failed.
    ServerSettings movedFrom(const ProgramFolder &folder)
    {
        const ServerSettings target = emptyDatabase();
        QString error;
        ScanCopy::Result scans;
        if (!ServerDatabase::createFromFile(target, folder.databasePath(), Settings::databasePassword(),
                                            ScanCopy::folderOf(folder.databasePath()), &scans, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return target;
    }
    // A new register laid out with its first rows.
    ServerSettings freshRegister()
    {
        const QString name = QStringLiteral("moving_%1").arg(++made_);
        if (!server_.createRegister(name))
            qWarning("%s", qPrintable(server_.error()));
        return server_.settings(name);
    }

private slots:
    void initTestCase();
    void moveListBackUpAndRestore();
    void datesKeepTheirMeaning();
    void badSourcesLeaveTheOldRows_data();
    void badSourcesLeaveTheOldRows();
    void failedMoveLeavesTheDatabaseEmpty_data();
    void failedMoveLeavesTheDatabaseEmpty();
    void backupFromAServerGoneAway();
    void initialisationOnTheServer();
    void accessFileMovedByTheCommand_data();
    void accessFileMovedByTheCommand();
    void jet3RegisterRestored();
    void accessFilesThatBrokeTheReader_data();
    void accessFilesThatBrokeTheReader();
    void scansMoveWithTheRows_data();
    void scansMoveWithTheRows();
    void valuesSurviveTheCopyExactly();
    void refusedRowNamedInTheServersWords();
    void serverLostWhileRowsStreamIn();
};

void ServerMovingTest::initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

void ServerMovingTest::moveListBackUpAndRestore()
{
    FakeServices fake;
    ProgramFolder folder;
    Connection file;
    QVERIFY(file.connect(folder.databasePath(), Settings::databasePassword()));
    writeOldRegister(file);

    // Moved.
    const ServerSettings moved = movedFrom(folder);
    QVERIFY(moved.isSet());
    Connection server;
    QVERIFY(server.connectServer(moved));
    compareRegisters(file, server);

    // Listed: each view, without a search, by keyword and by date range, in Chinese order.
    for (int view = 0; view < ListQueries::kViewCount; ++view)
        for (ListSearch mode : {ListSearch::None, ListSearch::Keyword, ListSearch::DateRange}) {
            const QString q = ListQueries::text({view, mode, QStringLiteral("来文单位"), QStringLiteral("ASC"),
                                                 QStringLiteral("来文标题"), QStringLiteral("通知"),
                                                 QStringLiteral("来文时间"), QStringLiteral("2026-1-1"),
                                                 QStringLiteral("2026-3-1")});
            const QStringList expected = listed(file, q);
            QCOMPARE(listed(server, q), expected);
            if (view == 0)
                QVERIFY2(!expected.isEmpty(), qPrintable(q));
        }

    // Backed up from the server through the menu command.
    folder.writeSettings(PrivateServer::settingsSection(moved));
    resetSession();
    session().UserName = QStringLiteral("admin");
    const QString backup = folder.path() + QStringLiteral("/备份 '甲'.mdb");
    fake.saveFileAnswer = backup;
    DatabaseCommands::backup();
    QCOMPARE(fake.texts(), QStringList{kBackupQuestion});
    QCOMPARE(layoutOf(backup), layoutOf(folder.databasePath()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(backup).fileName()});
    Connection copy;
    QVERIFY(copy.connect(backup, Settings::databasePassword()));
    compareRegisters(server, copy);
    compareRegisters(file, copy);

    // Restored into a fresh server database through the restore window.
    const ServerSettings fresh = freshRegister();
    folder.writeSettings(PrivateServer::settingsSection(fresh));
    QCOMPARE(restoreThroughWindow(fake, backup), (QStringList{kRestoreQuestion, kDone}));
    Connection restored;
    QVERIFY(restored.connectServer(fresh));
    compareRegisters(copy, restored);
    compareRegisters(file, restored);

    const std::pair<const char *, const char *> accounts[] = {{"admin", "kelup"}, {"张三", "zs"}, {"李四", "ls"}};
    for (const auto &[name, password] : accounts)
        QVERIFY2(signsIn(QString::fromUtf8(name), QString::fromUtf8(password)), name);
    QVERIFY(!signsIn(QStringLiteral("李四"), QStringLiteral("zs")));

    // Numbering goes on past the rows restored, and a new document collides with none.
    const qint64 lastUnit = rowsOf(restored, QStringLiteral("来文单位信息表")).last()[0].toLongLong();
    const qint64 lastHandOver = rowsOf(restored, QStringLiteral("传阅登记表")).last()[7].toLongLong();
    QVERIFY(run(restored, QStringLiteral("INSERT INTO 来文单位信息表 (单位名称) VALUES ('新单位')")));
    addHandOver(restored, {QStringLiteral("202600001"), QStringLiteral("1"), QStringLiteral("2026-06-01 08:00"), QStringLiteral("新读者")});
    addDocument(restored, {QStringLiteral("202600099"), QStringLiteral("新登记"), QStringLiteral("2026-06-01")});
    QVERIFY(rowsOf(restored, QStringLiteral("来文单位信息表")).last()[0].toLongLong() > lastUnit);
    QVERIFY(rowsOf(restored, QStringLiteral("传阅登记表")).last()[7].toLongLong() > lastHandOver);
    QCOMPARE(rowsOf(restored, QStringLiteral("收文登记表")).last()[0].toString(), QStringLiteral("202600099"));
}

// The file may hold dates in shorter stored forms; on the server, which compares
// dates as text, they arrive in the one stored form, so a date range still finds
// them. Empty dates stay empty dates, missing ones missing, and text that is no date
// is kept as it was.
void ServerMovingTest::datesKeepTheirMeaning()
{
    FakeServices fake;
    ProgramFolder folder;
    Connection file;
    QVERIFY(file.connect(folder.databasePath(), Settings::databasePassword()));
    const QList<std::pair<const char *, const char *>> cases = {
        {"2026-03-07", "2026-03-07 00:00:00"},
        {"2026-03-07T09:05", "2026-03-07 09:05:00"},
        {"2026-03-07 09:05:03", "2026-03-07 09:05:03"},
        {"0100-01-01 00:00:00", "0100-01-01 00:00:00"},
        {"不是日期", "不是日期"},
        {nullptr, nullptr},
    };
    for (int i = 0; i < cases.size(); ++i)
        QVERIFY(file.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号, 来文时间) VALUES (?, ?)"),
                                   {QString::number(i), cases[i].first ? QVariant(QString::fromUtf8(cases[i].first)) : QVariant()}));
    const ServerSettings moved = movedFrom(folder);
    QVERIFY(moved.isSet());
    Connection server;
    QVERIFY(server.connectServer(moved));
    const Rows rows = rowsOf(server, QStringLiteral("收文登记表"));
    QCOMPARE(rows.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const QVariant expected = cases[i].second ? QVariant(QString::fromUtf8(cases[i].second)) : QVariant();
        QCOMPARE(rows[i][2], expected);
    }
    QCOMPARE(listed(server, QStringLiteral("select 登记号 from 收文登记表 where 来文时间>=#2026-3-7# AND 来文时间<=#2026-3-7 23:59# order by 登记号")),
             (QStringList{"0", "1", "2"}));
}

void ServerMovingTest::badSourcesLeaveTheOldRows_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing" << "源数据库文件不存在，请重新选择！未导入任何数据。";
    QTest::newRow("another password") << "password"
                                      << "源数据库无法打开：它不是本软件的数据库，或其数据库密码与本软件不同。未导入任何数据。";
    QTest::newRow("missing table") << "table" << "源数据库中缺少数据表【报表信息】，数据库结构与本软件不一致。未导入任何数据。";
    QTest::newRow("cut-off copy") << "cut" << "源数据库文件已损坏或不完整，无法读取全部数据。未导入任何数据。";
    // Passes the check, fails on the server after the tables were emptied.
    QTest::newRow("unit number that is no number")
        << "unit" << "数据表【来文单位信息表】导入失败，已撤销本次导入，原有数据保持不变。";
    // A sound source, but another workstation keeps a write open on the tables.
    QTest::newRow("tables held by a writer") << "held" << "程序数据库正被占用或无法打开，未导入任何数据，原有数据保持不变。";
}

void ServerMovingTest::badSourcesLeaveTheOldRows()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    FakeServices fake;
    ProgramFolder folder;
    QVERIFY(writeOldRegisterInto(folder));
    const ServerSettings target = movedFrom(folder);
    QVERIFY(target.isSet());

    const QString source = folder.path() + QStringLiteral("/source.mdb");
    if (damage == QLatin1String("password")) {
        QVERIFY(records::SqlCipherEngine::createFile(source, QStringLiteral("87654321")));
    } else if (damage != QLatin1String("missing")) {
        QVERIFY(QFile::copy(folder.databasePath(), source)); // a sound copy, damaged below
        Connection c;
        QVERIFY(c.connect(source, Settings::databasePassword()));
        if (damage == QLatin1String("table"))
            QVERIFY(run(c, QStringLiteral("DROP TABLE 报表信息")));
        if (damage == QLatin1String("unit")) {
            QVERIFY(run(c, QStringLiteral("CREATE TABLE u (单位编号 VARCHAR(255), 单位名称 VARCHAR(255))")));
            QVERIFY(run(c, QStringLiteral("INSERT INTO u VALUES ('甲', '甲单位')")));
            QVERIFY(run(c, QStringLiteral("DROP TABLE 来文单位信息表")));
            QVERIFY(run(c, QStringLiteral("ALTER TABLE u RENAME TO 来文单位信息表")));
        }
        c.close();
        if (damage == QLatin1String("cut"))
            QVERIFY(QFile::resize(source, QFileInfo(source).size() / 2));
    }

    Connection server, writer;
    QVERIFY(server.connectServer(target));
    const QList<Rows> before = snapshot(server);
    if (damage == QLatin1String("held")) {
        QVERIFY(writer.connectServer(target) && writer.begin());
        QVERIFY(run(writer, QStringLiteral("UPDATE 报表信息 SET 处理笺标题='改过的标题'")));
    }
    folder.writeSettings(PrivateServer::settingsSection(target));
    QCOMPARE(restoreThroughWindow(fake, source), (QStringList{kRestoreQuestion, message}));
    writer.close(); // its write is undone
    QCOMPARE(snapshot(server), before);
    // The window's connection is usable again: a second, sound restore goes through.
    QCOMPARE(restoreThroughWindow(fake, folder.databasePath()), (QStringList{kRestoreQuestion, kDone}));
}

void ServerMovingTest::failedMoveLeavesTheDatabaseEmpty_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another password") << "password" << "does not open with the database password";
    QTest::newRow("unit number that is no number") << "unit" << "the rows of 来文单位信息表 could not be copied";
    QTest::newRow("database already laid out") << "laid out" << "already holds tables";
}

void ServerMovingTest::failedMoveLeavesTheDatabaseEmpty()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    ProgramFolder folder;
    const QString source = folder.path() + QStringLiteral("/old.mdb");
    if (damage == QLatin1String("password")) {
        QVERIFY(records::SqlCipherEngine::createFile(source, QStringLiteral("87654321")));
    } else {
        QVERIFY(QFile::copy(folder.databasePath(), source));
        Connection c;
        QVERIFY(c.connect(source, Settings::databasePassword()));
        QVERIFY(run(c, QStringLiteral("CREATE TABLE u (单位编号 VARCHAR(255), 单位名称 VARCHAR(255))")));
        QVERIFY(run(c, QStringLiteral("INSERT INTO u VALUES ('7', '七'), ('甲', '甲单位')")));
        QVERIFY(run(c, QStringLiteral("DROP TABLE 来文单位信息表")));
        QVERIFY(run(c, QStringLiteral("ALTER TABLE u RENAME TO 来文单位信息表")));
    }
    const ServerSettings target = damage == QLatin1String("laid out") ? freshRegister() : emptyDatabase();
    Connection server;
    QVERIFY(server.connectServer(target));
    const QStringList tablesBefore = server.tables();
    const QList<Rows> before = snapshot(server);

    QString error;
    ScanCopy::Result scans;
    QVERIFY(!ServerDatabase::createFromFile(target, source, Settings::databasePassword(), ScanCopy::folderOf(source),
                                            &scans, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(server.tables(), tablesBefore);
    QCOMPARE(snapshot(server), before);
    QVERIFY(!error.contains(Settings::databasePassword()));
}

void ServerMovingTest::backupFromAServerGoneAway()
{
    FakeServices fake;
    ProgramFolder folder;
    resetSession();
    session().UserName = QStringLiteral("admin");
    const QString target = folder.path() + QStringLiteral("/copy.mdb");
    {
        PrivateServer gone;
        QVERIFY2(gone.start(), qPrintable(gone.error()));
        QVERIFY2(gone.createRegister(QStringLiteral("gone")), qPrintable(gone.error()));
        folder.writeSettings(PrivateServer::settingsSection(gone.settings(QStringLiteral("gone"))));
        fake.saveFileAnswer = target;
        DatabaseCommands::backup();
        QCOMPARE(fake.texts(), QStringList{kBackupQuestion});
        QVERIFY(QFile::remove(target));
        fake.messages.clear();
    }
    DatabaseCommands::backup();
    QCOMPARE(fake.texts(), (QStringList{kBackupQuestion, QStringLiteral("数据备份失败：无法读取程序数据库！")}));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void ServerMovingTest::initialisationOnTheServer()
{
    FakeServices fake;
    ProgramFolder folder;
    QVERIFY(writeOldRegisterInto(folder));
    const ServerSettings target = movedFrom(folder);
    QVERIFY(target.isSet());
    folder.writeSettings(PrivateServer::settingsSection(target));
    resetSession();
    session().UserName = QStringLiteral("admin");
    Connection main;
    QVERIFY(RecordStore::connect(main));
    const Rows users = rowsOf(main, QStringLiteral("用户信息表")), units = rowsOf(main, QStringLiteral("来文单位信息表"));
    int steps = 0;
    QVERIFY(DatabaseCommands::initialise(main, {[] {}, [&](int k) { steps = k; }, [] {}}));
    QCOMPARE(fake.texts(), (QStringList{QStringLiteral("本操作会清空系统数据库中的全部数据，是系统恢复到初始状态。是否要继续执行此操作？"),
                                        QStringLiteral("系统初始化操作完成！")}));
    QCOMPARE(steps, 2);
    Connection check;
    QVERIFY(check.connectServer(target));
    QVERIFY(rowsOf(check, QStringLiteral("收文登记表")).isEmpty());
    QVERIFY(rowsOf(check, QStringLiteral("传阅登记表")).isEmpty());
    QCOMPARE(rowsOf(check, QStringLiteral("用户信息表")), users);
    QCOMPARE(rowsOf(check, QStringLiteral("来文单位信息表")), units);
    QCOMPARE(rowsOf(check, QStringLiteral("报表信息")).size(), 1);
}

void ServerMovingTest::accessFileMovedByTheCommand_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<JetWriter::Version>("version");
    QTest::newRow("make_database --server FOLDER --copy old.mdb") << true << JetWriter::Version::Jet4;
    QTest::newRow("make_database FOLDER --copy old.mdb") << false << JetWriter::Version::Jet4;
    QTest::newRow("make_database FOLDER --copy old.mdb (Access 97)") << false << JetWriter::Version::Jet3;
}

// The five tables compared column by column with what the Access file holds, then
// the accounts sign in with the passwords the file kept in the clear.
void ServerMovingTest::accessFileMovedByTheCommand()
{
    QFETCH(bool, onServer);
    QFETCH(JetWriter::Version, version);
    FakeServices fake;
    ProgramFolder folder(ProgramFolder::NoDatabase);
    const AccessRegister::Size size{300, 3};
    const QString old = folder.path() + QStringLiteral("/old.mdb");
    JetWriter::Options options;
    options.version = version;
    QVERIFY(AccessRegister::write(old, size, options));
    const ServerSettings target = onServer ? emptyDatabase() : ServerSettings();
    if (onServer)
        folder.writeSettings(PrivateServer::settingsSection(target));
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{folder.path(), QStringLiteral("--copy"), old};
    if (onServer)
        args.prepend(QStringLiteral("--server"));
    command.start(QStringLiteral(MAKE_DATABASE), args);
    QVERIFY(command.waitForFinished(120000));
    QVERIFY2(command.exitCode() == 0, command.readAll().constData());

    Connection moved;
    QVERIFY(onServer ? moved.connectServer(target) : moved.connect(folder.databasePath(), Settings::databasePassword()));
    compareWithAccessRegister(moved, size);
    if (QTest::currentTestFailed())
        return;
    moved.close();
    const std::pair<const char *, const char *> accounts[] = {{"admin", "kelup"}, {"张三", "zs"}, {"李四", "l's\"4"}};
    for (const auto &[name, password] : accounts)
        QVERIFY2(signsIn(QString::fromUtf8(name), QString::fromUtf8(password)), name);
    QVERIFY(!signsIn(QStringLiteral("张三"), QStringLiteral("kelup")));
}

// An Access 97 register (Jet 3, a password in its header) restored into a register
// file that already holds rows: they are replaced by the file's, every value exact.
void ServerMovingTest::jet3RegisterRestored()
{
    FakeServices fake;
    ProgramFolder folder;
    const QString target = folder.path() + QStringLiteral("/data/sw.mdb");
    {
        Connection db;
        QVERIFY(db.connect(target, Settings::databasePassword()));
        addDocument(db, {QStringLiteral("202600001"), QStringLiteral("新登记"), QStringLiteral("2026-06-01")});
    }
    const AccessRegister::Size size{600, 2};
    const QString old = folder.path() + QStringLiteral("/old97.mdb");
    JetWriter::Options options;
    options.version = JetWriter::Version::Jet3;
    options.password = Settings::databasePassword();
    QVERIFY(AccessRegister::write(old, size, options));
    QCOMPARE(Restore::run(old, target, Settings::databasePassword()).status, Restore::Status::Done);
    Connection restored;
    QVERIFY(restored.connect(target, Settings::databasePassword()));
    compareWithAccessRegister(restored, size);
}

void ServerMovingTest::accessFilesThatBrokeTheReader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("moved");
    QTest::newRow("tables with long descriptions") << "described" << true;
    QTest::newRow("a table's usage map 0 bytes long") << "empty map" << false;
    QTest::newRow("a reader that crashes") << "crash" << false;
}

// make_database FOLDER --copy on Access files that once ended it: the file is moved or
// refused as damaged, and a refused copy leaves no database, whole or partial, behind.
void ServerMovingTest::accessFilesThatBrokeTheReader()
{
    QFETCH(QString, file);
    QFETCH(bool, moved);
    ProgramFolder folder(ProgramFolder::NoDatabase);
    const QString old = folder.path() + QStringLiteral("/old.mdb");
    const AccessRegister::Size size{200, 2};
    JetWriter::Options options;
    if (file == QLatin1String("described"))
        options.properties = JetWriter::propertyBlob(QStringLiteral("来文单位的全称，以公章为准。").repeated(40));
    if (file == QLatin1String("empty map"))
        options.emptyUsageMapOf = Schema::kCirculation;
    QVERIFY(AccessRegister::write(old, size, options));
    std::optional<CrashingReaders> crashing;
    if (file == QLatin1String("crash"))
        crashing.emplace();
    QProcess command;
    command.setProcessChannelMode(QProcess::MergedChannels);
    command.start(QStringLiteral(MAKE_DATABASE), {folder.path(), QStringLiteral("--copy"), old});
    QVERIFY(command.waitForFinished(120000));
    const QString said = QString::fromUtf8(command.readAll());
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QVERIFY2(command.exitCode() == (moved ? 0 : 1), qPrintable(said));
    const QStringList left = QDir(folder.path() + QStringLiteral("/data")).entryList(QDir::Files);
    if (!moved) {
        QVERIFY2(said.contains(QStringLiteral("is damaged or cut short")), qPrintable(said));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        return;
    }
    QCOMPARE(left, QStringList{QStringLiteral("sw.mdb")});
    Connection copied;
    QVERIFY(copied.connect(folder.databasePath(), Settings::databasePassword()));
    QCOMPARE(rowsOf(copied, Schema::kDocuments).size(), AccessRegister::rowCount(Schema::kDocuments, size));
}

QTEST_MAIN(ServerMovingTest)
#include "tst_server_moving.moc"

void ServerMovingTest::scansMoveWithTheRows_data()
{
    QTest::addColumn<bool>("namedFolder");
    QTest::newRow("file/ beside data/") << false;
    QTest::newRow("--files names the folder") << true;
}

// A file register with three scans (one in a subfolder of file/, one missing from it)
// moved onto the server by the command: the two scans there open from another program
// folder, from the server alone, and the command names the missing one.
void ServerMovingTest::scansMoveWithTheRows()
{
    QFETCH(bool, namedFolder);
    FakeServices fake;
    QTemporaryDir scans;
    const QByteArray first = "first scan", second = QByteArray(3 << 20, 's');
    QString database;
    auto put = [](const QString &path, const QByteArray &bytes) { return !placeFile(path, bytes).isEmpty(); };
    {
        ProgramFolder old;
        Connection db;
        QVERIFY(db.connect(old.databasePath(), Settings::databasePassword()));
        const std::pair<const char *, const char *> documents[] = {
            {"202600001", "\\file\\202600001-A.pdf"}, {"202600002", "\\file\\旧\\202600002-B.tif"},
            {"202600003", "\\file\\202600003-C.pdf"}, {"202600004", ""}};
        for (const auto &[number, stored] : documents) {
            addDocument(db, {QString::fromUtf8(number), QStringLiteral("新登记"), QStringLiteral("2026-06-01")});
            QVERIFY(db.engine()->run(QStringLiteral("UPDATE 收文登记表 SET 存放路径 = ? WHERE 登记号 = ?"),
                                     {QString::fromUtf8(stored), QString::fromUtf8(number)}));
        }
        db.close();
        const QString files = namedFolder ? scans.path() : old.path() + QStringLiteral("/file");
        QVERIFY(put(files + QStringLiteral("/202600001-A.pdf"), first));
        QVERIFY(put(files + QStringLiteral("/旧/202600002-B.tif"), second));
        database = scans.filePath(QStringLiteral("data/sw.mdb"));
        QDir().mkpath(QFileInfo(database).path());
        QVERIFY(QFile::copy(old.databasePath(), database));
        if (!namedFolder) // the register folder as a whole, data/ beside file/
            QVERIFY(put(QFileInfo(database).path() + QStringLiteral("/../file/202600001-A.pdf"), first) &&
                    put(QFileInfo(database).path() + QStringLiteral("/../file/旧/202600002-B.tif"), second));
    }
    const ServerSettings target = emptyDatabase();
    ProgramFolder second_;
    second_.writeSettings(PrivateServer::settingsSection(target));
    QProcess command;
    QStringList args{QStringLiteral("--server"), second_.path(), QStringLiteral("--copy"), database};
    QTemporaryDir elsewhere;
    if (namedFolder) {
        // The scans lie in a folder of their own; file/ beside data/ holds none.
        QVERIFY(QFile::rename(database, elsewhere.filePath(QStringLiteral("sw.mdb"))));
        args[3] = elsewhere.filePath(QStringLiteral("sw.mdb"));
        args << QStringLiteral("--files") << scans.path();
    }
    command.start(QStringLiteral(MAKE_DATABASE), args);
    QVERIFY(command.waitForFinished(120000));
    const QString said = QString::fromUtf8(command.readAllStandardOutput());
    QVERIFY2(command.exitCode() == 0, command.readAllStandardError().constData());
    QVERIFY2(said.contains(QStringLiteral("2 scan(s) copied")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("  \\file\\202600003-C.pdf\n")), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("202600001")) && !said.contains(QStringLiteral("202600002")), qPrintable(said));

    // Another workstation, its folder and cache its own, opens the two from the server.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    Connection db;
    QVERIFY(RecordStore::connect(db));
    for (const auto &[number, bytes] : {std::pair{"202600001", first}, std::pair{"202600002", second}}) {
        fake.opened.clear();
        Attachments::openForDocument(db, QString::fromLatin1(number));
        QCOMPARE(fake.opened.size(), 1);
        QVERIFY2(fake.opened[0].startsWith(cache.path()), qPrintable(fake.opened[0]));
        QVERIFY(fileBytes(fake.opened[0]) == bytes);
    }
    QVERIFY(fake.messages.isEmpty());
    Attachments::openForDocument(db, QStringLiteral("202600003"));
    QCOMPARE(fake.texts(), QStringList{QStringLiteral("当前记录对应的文件路径为：\\file\\202600003-C.pdf，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！")});
    qunsetenv("XDG_CACHE_HOME");
}

namespace {

// The same value: the same type and content, a double to its last bit.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a == b;
}

QString described(const QVariant &v)
{
    if (v.typeId() == QMetaType::UnknownType)
        return QStringLiteral("NULL");
    const QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                         : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                : v.toString();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), text.left(60));
}

} // namespace

// Values the rows' way to the server must escape or tell apart, each in a document of
// its own, restored into a register on the server: each reads back as the file kept
// it, of the same type. The server's documents have three columns more, of types the
// register lays out nowhere (bigint, double precision, bytea), which the restore
// copies by name as any other, so the largest integers and doubles get there too.
void ServerMovingTest::valuesSurviveTheCopyExactly()
{
    struct Case {
        const char *name;
        const char *column;
        QVariant value;
        std::optional<QVariant> stored = {}; // what the server keeps, when not the value itself
    };
    const QString longText = QStringLiteral("来文摘要很长，逐字保存。\t\\N\n").repeated(60000);
    const QList<Case> cases = {
        {"tab", "来文标题", QStringLiteral("甲\t乙")},
        {"newline", "来文标题", QStringLiteral("第一行\n第二行")},
        {"carriage return", "来文标题", QStringLiteral("第一行\r\n第二行\r")},
        {"backslash", "来文标题", QStringLiteral("\\file\\202600001-A.pdf\\")},
        {"\\N as text", "来文标题", QStringLiteral("\\N")},
        {"the end-of-data line as text", "来文标题", QStringLiteral("\\.")},
        {"escapes together", "来文标题", QStringLiteral("\\\t\\n\n\r\\\\N\t")},
        {"lone quote", "来文标题", QStringLiteral("'")},
        {"double quotes and braces", "来文标题", QStringLiteral("\"{甲,乙}\"")},
        {"NULL as text", "来文标题", QStringLiteral("NULL")},
        {"spaces only", "来文标题", QStringLiteral("  ")},
        {"empty text", "来文标题", QString("")},
        {"null text", "来文标题", QVariant()},
        {"4-byte UTF-8", "来文标题", QStringLiteral("𠀀𪚥😀 and 中文")},
        {"very long text", "来文摘要", longText},
        {"date in its stored form", "来文时间", QStringLiteral("2026-03-07 09:05:03")},
        {"largest 32-bit whole number", "来文份数", QVariant::fromValue<qint64>(std::numeric_limits<qint32>::max())},
        {"smallest 32-bit whole number", "来文份数", QVariant::fromValue<qint64>(std::numeric_limits<qint32>::min())},
        {"largest integer", "大整数", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max())},
        {"smallest integer", "大整数", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        {"0.1", "小数", 0.1},
        {"2/3", "小数", 2.0 / 3.0},
        {"1e-300", "小数", 1e-300},
        {"smallest subnormal double", "小数", std::numeric_limits<double>::denorm_min()},
        {"largest double", "小数", std::numeric_limits<double>::max()},
        {"bytes that are escapes in text", "字节", QByteArray("\0\\\t\n\r\\N\xff", 8)},
        {"empty bytes", "字节", QByteArray("")},
        {"null bytes, copied as empty bytes", "字节", QVariant(), QVariant(QByteArray(""))},
    };

    ProgramFolder folder;
    {
        Connection file;
        QVERIFY(file.connect(folder.databasePath(), Settings::databasePassword()));
        for (const char *column : {"大整数 INTEGER", "小数 DOUBLE", "字节 BLOB"})
            QVERIFY(run(file, QStringLiteral("ALTER TABLE 收文登记表 ADD COLUMN ") + QString::fromUtf8(column)));
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(file.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号, %1) VALUES (?, ?)")
                                            .arg(QString::fromUtf8(cases[i].column)),
                                        {QString::number(100 + i), cases[i].value}),
                     cases[i].name);
    }
    const ServerSettings target = freshRegister();
    QVERIFY2(server_.execute(target.database, QStringLiteral("ALTER TABLE 收文登记表 ADD COLUMN 大整数 bigint, "
                                                             "ADD COLUMN 小数 double precision, ADD COLUMN 字节 bytea")),
             qPrintable(server_.error()));
    Connection server;
    QVERIFY(server.connectServer(target));
    const Restore::Outcome outcome = Restore::run(folder.databasePath(), server, Settings::databasePassword());
    QVERIFY2(outcome.status == Restore::Status::Done, qPrintable(outcome.table + QLatin1Char(' ') + server.lastError()));

    const QStringList columns = server.columnsOf(Schema::kDocuments);
    QHash<QString, QVariantList> byNumber;
    for (const QVariantList &row : rowsOf(server, Schema::kDocuments))
        byNumber.insert(row[0].toString(), row);
    QCOMPARE(byNumber.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const QVariantList row = byNumber.value(QString::number(100 + i));
        const int at = columns.indexOf(QString::fromUtf8(c.column));
        QVERIFY2(at > 0 && at < row.size(), c.name);
        const QVariant expected = c.stored.value_or(c.value);
        QVERIFY2(sameValue(row[at], expected),
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(QString::fromUtf8(c.name), described(row[at]), described(expected))));
        // The other columns of the document were not written: null, not empty, on the server too.
        const int title = columns.indexOf(QStringLiteral("来文标题"));
        if (at != title)
            QVERIFY2(row[title].typeId() == QMetaType::UnknownType, c.name);
    }
}

// A row the server refuses fails the restore of its table, and the server's words say
// which table, which row (its place in the source table) and which column.
void ServerMovingTest::refusedRowNamedInTheServersWords()
{
    ProgramFolder folder;
    {
        Connection file;
        QVERIFY(file.connect(folder.databasePath(), Settings::databasePassword()));
        QVERIFY(run(file, QStringLiteral("CREATE TABLE u (单位编号 VARCHAR(255), 单位名称 VARCHAR(255))")));
        QVERIFY(run(file, QStringLiteral("INSERT INTO u VALUES ('1', '甲单位'), ('2', '乙单位'), ('丙', '丙单位'), ('4', '丁单位')")));
        QVERIFY(run(file, QStringLiteral("DROP TABLE 来文单位信息表")));
        QVERIFY(run(file, QStringLiteral("ALTER TABLE u RENAME TO 来文单位信息表")));
    }
    Connection server;
    QVERIFY(server.connectServer(freshRegister()));
    const QList<Rows> before = snapshot(server);
    const Restore::Outcome outcome = Restore::run(folder.databasePath(), server, Settings::databasePassword());
    QCOMPARE(int(outcome.status), int(Restore::Status::CopyFailed));
    QCOMPARE(outcome.table, Schema::kSenderUnits);
    const QString said = server.lastError();
    for (const char *part : {"来文单位信息表", "line 3", "单位编号", "丙"})
        QVERIFY2(said.contains(QString::fromUtf8(part)), qPrintable(said));
    QCOMPARE(snapshot(server), before);
}

// The server restarts while the documents stream in: the restore fails on that table
// and the connection says once that it was lost. The transaction went with the
// connection, so the register keeps its old rows, and the same connection restores
// the file in full once the server is back.
void ServerMovingTest::serverLostWhileRowsStreamIn()
{
    constexpr int kDocuments = 5000;
    ProgramFolder folder;
    {
        Connection file;
        QVERIFY(file.connect(folder.databasePath(), Settings::databasePassword()));
        QVERIFY(run(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO 收文登记表 (登记号, 来文标题) SELECT printf('2026%05d', i), '来文' || i FROM n")
                              .arg(kDocuments)));
    }
    Connection server;
    QVERIFY(server.connectServer(freshRegister()));
    addDocument(server, {QStringLiteral("202500001"), QStringLiteral("新登记"), QStringLiteral("2025-06-01")});
    const QList<Rows> before = snapshot(server);

    int lost = 0;
    Connection::setConnectionLostListener([&] { ++lost; });
    const struct Unset {
        ~Unset() { Connection::setConnectionLostListener(nullptr); }
    } unset;
    bool restarted = false;
    const Restore::Outcome outcome = Restore::run(
        folder.databasePath(), server, Settings::databasePassword(), [&](int table, qint64 done, qint64 total) {
            if (!restarted && Restore::tableOrder()[table] == Schema::kDocuments && done > 0 && done < total)
                restarted = server_.stop() && server_.start();
        });
    QVERIFY2(restarted, qPrintable(server_.error()));
    QCOMPARE(int(outcome.status), int(Restore::Status::CopyFailed));
    QCOMPARE(outcome.table, Schema::kDocuments);
    QCOMPARE(lost, 1);
    QCOMPARE(snapshot(server), before);

    QCOMPARE(int(Restore::run(folder.databasePath(), server, Settings::databasePassword()).status),
             int(Restore::Status::Done));
    QCOMPARE(rowsOf(server, Schema::kDocuments).size(), kDocuments);
    QCOMPARE(lost, 1);
}
