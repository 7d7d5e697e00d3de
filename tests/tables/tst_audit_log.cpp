// The log of changes on a real register, on either engine: each kind of change writes
// its one row with what it changed, a change that fails writes none, no secret is
// written, and the chain names the first row changed behind the program's back.
#include "records/audit_log.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "tables/accounts.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"
#include "tables/report_info.h"
#include "tables/sender_units.h"
#include "tests/support/private_server.h"
#include "tests/support/test_support.h"
#include "tools/server_database.h"
#include "tools/shipped_database.h"
#include "records/copy/restore.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <thread>

namespace {

struct LogRow {
    qint64 number = 0;
    QString account, kind, subject, detail;
};

// Gives the entries numbered above `after`, oldest first, so a test can index them in the order
// they were written. With the default 0 it gives the whole log, whose first number is 1. A
// statement that cannot be prepared gives an empty list.
QVector<LogRow> logRows(Connection &db, qint64 after = 0)
{
    QVector<LogRow> rows;
    auto st = db.engine()->prepare(QStringLiteral("SELECT 日志号, 账号, 类别, 对象, 明细 FROM 操作日志 WHERE 日志号 > %1 "
                                                  "ORDER BY 日志号")
                                       .arg(after));
    while (st && st->step())
        rows.append({st->value(0).toLongLong(), st->value(1).toString(), st->value(2).toString(),
                     st->value(3).toString(), st->value(4).toString()});
    return rows;
}

// A test takes this before the change it looks at and hands it to logRows, which then gives the
// new entries alone. The 0 for an empty log fits that use, as it lets number 1 through.
qint64 lastNumber(Connection &db)
{
    const QVector<LogRow> rows = logRows(db);
    return rows.isEmpty() ? 0 : rows.constLast().number;
}

// The order of the members matters: they are destroyed in reverse, so the connection closes before
// the folder its register may lie in goes.
struct Register {
    ProgramFolder folder;
    Connection db;
    Register() { RecordStore::connect(db); }
};

// Four digits of the year and five of the running number: the first number of 2026.
const QString kNumber = QStringLiteral("202600001");

// Sets three fields only. The 删除 case counts on that: the copies and pages left out here appear
// there with the old value 0.
Document newDocument()
{
    Document d;
    d.set(QStringLiteral("来文字号"), QStringLiteral("市府〔2026〕1号"));
    d.set(QStringLiteral("来文单位"), QStringLiteral("市政府"));
    d.set(QStringLiteral("来文时间"), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    return d;
}

// registerNew may change `number` to the next free one. The comparison makes sure that did not
// happen, since the later steps of a test address the document by kNumber.
bool registerOne(Connection &db)
{
    QString number = kNumber;
    return bool(Documents::registerNew(db, number, 2026, newDocument())) && number == kNumber;
}

// A hand-over not yet returned carries 1899-12-30 00:00 rather than a null date. The log takes
// this value as empty: the 传阅 case expects no 返回时间 line, and the 返回 case expects nothing before
// its arrow.
HandOvers::HandOver handOver(const QString &reader, const QDateTime &returned = {})
{
    return {QStringLiteral("1"), QDateTime(QDate(2026, 3, 3), QTime(9, 0)), reader, QString(),
            returned.isValid() ? returned : QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QString()};
}

// Accounts::change and Accounts::remove want the id, which the list query gives in column 0, with
// the name in column 1. The result is empty when no account has the name.
QString accountId(Connection &db, const QString &name)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(Accounts::listQuery());
    for (rs.moveFirst(); !rs.atEnd(); rs.moveNext())
        if (rs.text(1) == name)
            return rs.text(0);
    return {};
}

// One kind of change: what is done first (not looked at), the change, and its row.
struct Case {
    // `name` labels the test row only. An empty `before` is skipped. `detail` is compared as a
    // whole, so the order of its lines counts too: each is column：old → new, with nothing on the
    // side that has no value.
    const char *name;
    std::function<bool(Connection &)> before;
    std::function<bool(Connection &)> change;
    QString kind;
    QString subject;
    QString detail;
};

// Built once and shared by the data function and the test, so an index given out by the one means
// the same case in the other.
const QVector<Case> &cases()
{
    static const QVector<Case> all = {
        {"登记", {}, registerOne, QStringLiteral("登记"), kNumber,
         QStringLiteral("来文单位： → 市政府\n来文字号： → 市府〔2026〕1号\n来文时间： → 2026-03-02\n处理状态： → 新登记")},
        {"信息修改", registerOne,
         [](Connection &db) {
             // The unit is set to the value already stored and the date is not set at all. Only
             // 来文字号 is expected in the detail, so neither an equal value nor an unset field may
             // count as a change.
             Document d;
             d.set(QStringLiteral("来文字号"), QStringLiteral("市府〔2026〕2号"));
             d.set(QStringLiteral("来文单位"), QStringLiteral("市政府"));
             return bool(Documents::update(db, kNumber, d));
         },
         QStringLiteral("信息修改"), kNumber, QStringLiteral("来文字号：市府〔2026〕1号 → 市府〔2026〕2号")},
        {"拟办", registerOne, [](Connection &db) { return bool(Documents::signOpinion(db, kNumber, QStringLiteral("请阅"))); },
         QStringLiteral("拟办"), kNumber, QStringLiteral("拟办意见： → 请阅\n处理状态：新登记 → 已签拟办")},
        {"传阅 (hand-over)", registerOne,
         [](Connection &db) { return bool(HandOvers::add(db, kNumber, handOver(QStringLiteral("张三")))); },
         QStringLiteral("传阅"), kNumber, QStringLiteral("传阅序号： → 1\n传阅时间： → 2026-03-03 09:00:00\n阅文人员： → 张三")},
        {"传阅 (state)", [](Connection &db) { return registerOne(db) && bool(HandOvers::add(db, kNumber, handOver("张三"))); },
         [](Connection &db) { return bool(Documents::startCirculation(db, kNumber)); }, QStringLiteral("传阅"), kNumber,
         QStringLiteral("处理状态：新登记 → 传阅中")},
        {"返回", [](Connection &db) { return registerOne(db) && bool(HandOvers::add(db, kNumber, handOver("张三"))); },
         [](Connection &db) {
             // Same number, reader and hand-over time as stored before; only the return time is
             // new. That makes the entry a 返回 and not another 传阅, with a single line of detail.
             return bool(HandOvers::change(db, kNumber, QStringLiteral("1"),
                                           handOver(QStringLiteral("张三"), QDateTime(QDate(2026, 3, 4), QTime(10, 0)))));
         },
         QStringLiteral("返回"), kNumber, QStringLiteral("返回时间： → 2026-03-04 10:00:00")},
        {"传阅结束", registerOne, [](Connection &db) { return bool(Documents::endCirculation(db, kNumber)); },
         QStringLiteral("传阅结束"), kNumber, QStringLiteral("处理状态：新登记 → 传阅结束")},
        {"存档", registerOne,
         [](Connection &db) {
             // The time of day given here, 15:00, does not reach the log: the expected 存档时间 is the
             // date alone, while the times of a hand-over are logged to the second.
             return bool(Documents::archive(db, kNumber, {QDateTime(QDate(2026, 3, 9), QTime(15, 0)), QStringLiteral("A-7"),
                                                          QStringLiteral("李四"), QStringLiteral("柜2")}));
         },
         QStringLiteral("存档"), kNumber,
         QStringLiteral("存档人： → 李四\n存档位置： → 柜2\n存档时间： → 2026-03-09\n存档编号： → A-7\n处理状态：新登记 → 已存档")},
        {"删除", registerOne, [](Connection &db) { return bool(Documents::remove(db, kNumber)); }, QStringLiteral("删除"),
         kNumber,
         QStringLiteral("处理状态：新登记 → \n来文份数：0 → \n来文单位：市政府 → \n来文字号：市府〔2026〕1号 → \n"
                        "来文时间：2026-03-02 → \n来文页数：0 → ")},
        {"来文单位 add", {}, [](Connection &db) { return SenderUnits::add(db, {QString(), QStringLiteral("市财政局")}); },
         QStringLiteral("来文单位修改"), QStringLiteral("市财政局"), QStringLiteral("单位名称： → 市财政局")},
        {"处理笺标题", {}, [](Connection &db) { return ReportInfo::write(db, {QStringLiteral("市府收文处理笺")}); },
         QStringLiteral("处理笺标题设置"), QStringLiteral("报表信息"), QStringLiteral("处理笺标题：收文处理笺 → 市府收文处理笺")},
        {"账号 add", {},
         [](Connection &db) {
             // The apostrophe in the password would end an SQL text early if it were not quoted.
             // The detail says only that the password changed, not from what or to what.
             return Accounts::add(db, {QStringLiteral("王明"), QStringLiteral("Se'cret"), QStringLiteral("市政府"), {}}) ==
                    Accounts::Saved::Stored;
         },
         QStringLiteral("账号修改"), QStringLiteral("王明"),
         QStringLiteral("所在单位： → 市政府\n用户名称： → 王明\n用户密码：已更改")},
        {"账号 change", [](Connection &db) { return Accounts::add(db, {QStringLiteral("王明"), QStringLiteral("a"), {}, {}}) ==
                                                    Accounts::Saved::Stored; },
         [](Connection &db) {
             // The empty password means "leave it as it is": the expected detail has the new unit
             // and no 用户密码 line. The id is looked up here, when the change runs, because `before`
             // has only just made the account.
             return Accounts::change(db, accountId(db, QStringLiteral("王明")),
                                     {QStringLiteral("王明"), QString(), QStringLiteral("秘书科"), {}}) == Accounts::Saved::Stored;
         },
         QStringLiteral("账号修改"), QStringLiteral("王明"), QStringLiteral("所在单位： → 秘书科")},
        {"登录", {}, [](Connection &db) { return Accounts::logSignIn(db, QStringLiteral("admin"), Accounts::SignIn::SignedIn); },
         QStringLiteral("登录"), QStringLiteral("admin"), QString()},
        {"登录被拒绝", {},
         [](Connection &db) { return Accounts::logSignIn(db, QStringLiteral("admin"), Accounts::SignIn::WrongPassword); },
         QStringLiteral("登录被拒绝"), QStringLiteral("admin"), QString()},
    };
    return all;
}

// The superuser's psql on the private server: the table's owner working behind the
// program's back.
bool psql(const ServerSettings &s, const QString &sql, QString *error)
{
    // Without a port in the settings -p is left out, and psql uses its own default.
    QStringList port;
    if (!s.port.isEmpty())
        port << QStringLiteral("-p") << s.port;
    QProcess p;
    // -X keeps a psqlrc of whoever runs the tests out of the session, and ON_ERROR_STOP ends the
    // run at the first statement that fails.
    p.start(QStringLiteral("psql"), port + QStringList{QStringLiteral("-X"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-h"), s.host, QStringLiteral("-U"), s.user, QStringLiteral("-d"),
                                     s.database, QStringLiteral("-c"), sql});
    p.waitForFinished(30000);
    *error = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something only after a normal exit, so a crashed psql has to be ruled
    // out as well.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool sqlcipher(const QString &sql, QString *error)
{
    const QString client = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    QProcess p;
    p.start(client, {Paths::databaseFile()});
    p.waitForStarted();
    // The key has to come before any statement that touches the encrypted file. Both values go
    // into one arg() call, which fills them in together, so a %2 inside the password would stay as
    // it is.
    p.write(QStringLiteral("PRAGMA key='%1';\n%2;\n").arg(Settings::databasePassword(), sql).toUtf8());
    // The end of its input is what makes the client quit; with the channel left open the wait
    // below would run its full 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    *error = QString::fromUtf8(p.readAllStandardError());
    // Anything on the error channel counts as a failure, even when the exit code is 0.
    return p.exitCode() == 0 && error->isEmpty();
}

// A register of its own on a private server of this test's, reached as its owner.
struct OwnServer {
    PrivateServer server;
    bool ready = false;
    ServerSettings settings;
    // The steps stop at the first that fails and leave `ready` false, which a test checks first.
    // `beforeLayout` runs when the database exists but the register's tables do not: the place to
    // make a role that has to be there when they are laid out.
    explicit OwnServer(const QString &name, const std::function<bool(PrivateServer &)> &beforeLayout = {})
    {
        QString error;
        ready = server.start() && server.createDatabase(name) && (!beforeLayout || beforeLayout(server)) &&
                ServerDatabase::create(server.settings(name), &error);
        settings = server.settings(name);
    }
};

} // namespace

class AuditLogTest : public QObject {
    Q_OBJECT
private slots:
    void eachChangeWritesItsRow_data();
    void eachChangeWritesItsRow();
    void failedChangeWritesNone();
    void changeFailsWithoutItsRow();
    void noSecretIsWritten();
    void initialisingKeepsTheLog();
    void restoreKeepsTheLog();
    void tamperedRowIsNamed();
    void registersRoleCannotRewriteTheLog();
    void workstationsAtOnceLeaveOneChain();
    void logIsHidden();
};

// The cases hold functions, so the table passes only their index and the test fetches the case by
// it.
void AuditLogTest::eachChangeWritesItsRow_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void AuditLogTest::eachChangeWritesItsRow()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    Register r;
    AuditLog::setAccount(QStringLiteral("李秘书"));
    if (c.before)
        QVERIFY(c.before(r.db));
    // Taken after `before`, so that its entries do not count. For 拟办 on an empty log the
    // registration is entry 1, `from` is 1, and only entry 2 is looked at.
    const qint64 from = lastNumber(r.db);
    QVERIFY(c.change(r.db));
    const QVector<LogRow> rows = logRows(r.db, from);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, c.kind);
    QCOMPARE(rows[0].subject, c.subject);
    QCOMPARE(rows[0].detail, c.detail);
    QCOMPARE(rows[0].account, QStringLiteral("李秘书"));
    const AuditLog::Verdict v = AuditLog::check(*r.db.engine());
    QCOMPARE(v.found, AuditChain::Check::Break::None);
    // The number of entries checked equals the last number only if the numbers run from 1 without
    // a gap.
    QCOMPARE(v.rows, rows[0].number);
    // The account is not part of the register `r` and would outlast it, so it is cleared for the
    // tests that follow.
    AuditLog::setAccount({});
}

// A change refused or of a row that is not there leaves the log as it was.
void AuditLogTest::failedChangeWritesNone()
{
    Register r;
    QVERIFY(registerOne(r.db));
    const qint64 from = lastNumber(r.db);
    Document d;
    d.set(QStringLiteral("来文字号"), QStringLiteral("x"));
    // Four ways to fail: a document that does not exist, a hand-over 9 of a document that has
    // none, a sender unit with an unknown id, and the admin account, which may not be removed.
    QCOMPARE(Documents::update(r.db, QStringLiteral("209900001"), d).outcome, WriteResult::Missing);
    QCOMPARE(HandOvers::change(r.db, kNumber, QStringLiteral("9"), handOver("张三")).outcome, WriteResult::Missing);
    QVERIFY(!SenderUnits::rename(r.db, {QStringLiteral("999"), QStringLiteral("无")}));
    QVERIFY(!Accounts::remove(r.db, accountId(r.db, QStringLiteral("admin"))));
    QCOMPARE(logRows(r.db, from).size(), 0);
}

// When the log cannot take the row, the change is not stored either.
void AuditLogTest::changeFailsWithoutItsRow()
{
    Register r;
    QVERIFY(registerOne(r.db));
    // With the table renamed only the log's entry can fail; the tables of the documents and units
    // are still there to be written. A change found stored afterwards would therefore have
    // outlived its missing entry.
    QVERIFY(r.db.engine()->run(QStringLiteral("ALTER TABLE 操作日志 RENAME TO 旧日志")));
    QCOMPARE(Documents::signOpinion(r.db, kNumber, QStringLiteral("请阅")).outcome, WriteResult::Refused);
    // Refused alone does not show that the change was undone, so the state is read back: signing
    // the opinion would have made it 已签拟办.
    QCOMPARE(Documents::find(r.db, kNumber)->state, Schema::kNewlyRegistered);
    QCOMPARE(Documents::remove(r.db, kNumber).outcome, WriteResult::Refused);
    QVERIFY(Documents::exists(r.db, kNumber));
    QString number = QStringLiteral("202600002");
    QVERIFY(!Documents::registerNew(r.db, number, 2026, newDocument()));
    QVERIFY(!Documents::exists(r.db, QStringLiteral("202600002")));
    QVERIFY(!SenderUnits::add(r.db, {QString(), QStringLiteral("市财政局")}));
    QVERIFY(SenderUnits::namesByName(r.db).isEmpty());
}

// Neither a password nor its hash reaches the log, whatever column one looks in.
void AuditLogTest::noSecretIsWritten()
{
    Register r;
    QCOMPARE(Accounts::add(r.db, {QStringLiteral("王明"), QStringLiteral("Pw-1号"), {}, {}}), Accounts::Saved::Stored);
    QCOMPARE(Accounts::change(r.db, accountId(r.db, QStringLiteral("王明")), {QStringLiteral("王明"), QStringLiteral("Pw-2号"), {}, {}}),
             Accounts::Saved::Stored);
    Recordset rs;
    rs.bind(&r.db);
    rs.open(QStringLiteral("select 用户密码 from 用户信息表 where 用户名称='王明'"));
    const QString hash = rs.text("用户密码");
    rs.close();
    // Every text contains the empty one, so an empty hash would make the search below fail on each
    // value without saying why.
    QVERIFY(!hash.isEmpty());
    // All columns are read, not just the five of logRows, so a secret in any of them would be
    // found.
    auto st = r.db.engine()->prepare(QStringLiteral("SELECT * FROM 操作日志"));
    int rows = 0;
    while (st && st->step()) {
        ++rows;
        for (int i = 0; i < st->columnCount(); ++i) {
            const QString v = st->value(i).toString();
            QVERIFY(!v.contains(QStringLiteral("Pw-1号")) && !v.contains(QStringLiteral("Pw-2号")));
            QVERIFY(!v.contains(hash));
        }
    }
    // Adding the account and changing its password give at least two entries. Without this a query
    // that failed would pass, as the loop would have looked at nothing.
    QVERIFY(rows >= 2);
    QCOMPARE(logRows(r.db).constLast().detail, QStringLiteral("用户密码：已更改"));
}

// 程序初始化 empties the register's tables, each with its row, and keeps the log.
void AuditLogTest::initialisingKeepsTheLog()
{
    Register r;
    QVERIFY(registerOne(r.db));
    const qint64 from = lastNumber(r.db);
    // QVERIFY inside the lambda leaves only the lambda: a table that could not be emptied marks
    // the test as failed, but the emptying goes on.
    Documents::emptyRegister(r.db, [](int, const QString &, bool emptied) { QVERIFY(emptied); });
    QVERIFY(!Documents::exists(r.db, kNumber));
    const QVector<LogRow> rows = logRows(r.db, from);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].kind, QStringLiteral("初始化"));
    QCOMPARE(rows[0].subject, Schema::kDocuments);
    QCOMPARE(rows[1].subject, Schema::kCirculation);
    // The count reaches back to entry 1, so the registration's entry has survived along with the
    // two new ones.
    QCOMPARE(AuditLog::check(*r.db.engine()).rows, rows[1].number);
}

// A restore replaces the register's tables from a backup and keeps the log, adding its
// own row; on either engine.
void AuditLogTest::restoreKeepsTheLog()
{
    Register r;
    QVERIFY(registerOne(r.db));
    const qint64 from = lastNumber(r.db);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("备份.mdb"));
    // The backup is a newly made register without documents, so kNumber has to be gone after the
    // restore.
    QVERIFY(ShippedDatabase::create(backup, Settings::databasePassword()));
    const Restore::Outcome done = Restore::run(backup, r.db, Settings::databasePassword(), {});
    QCOMPARE(int(done.status), int(Restore::Status::Done));
    QVERIFY(!Documents::exists(r.db, kNumber));
    const QVector<LogRow> rows = logRows(r.db, from);
    // One entry for the whole restore, not one for each table, and its subject is the file's name
    // without the folder.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, QStringLiteral("数据恢复导入"));
    QCOMPARE(rows[0].subject, QStringLiteral("备份.mdb"));
    const AuditLog::Verdict v = AuditLog::check(*r.db.engine());
    QCOMPARE(v.found, AuditChain::Check::Break::None);
    QCOMPARE(v.rows, rows[0].number);
}

// A value changed with the engine's own client is found by the check, which names its
// row; the register still opens and takes changes.
void AuditLogTest::tamperedRowIsNamed()
{
    const QString tamper = QStringLiteral("UPDATE 操作日志 SET 明细 = '拟办意见： → 不阅' WHERE 类别 = '拟办'");
    QString error;
    // Declared before the connection, so that the connection is destroyed first and the server it
    // talks to after it.
    std::unique_ptr<OwnServer> own;
    Connection db;
    if (testsOnServer()) {
        own = std::make_unique<OwnServer>(QStringLiteral("tampered"));
        QVERIFY(own->ready);
        QVERIFY(db.connectRegister(own->settings));
    } else {
        // Static because the folder must outlive this block: the file is changed and opened again
        // further down.
        static ProgramFolder folder;
        QVERIFY(RecordStore::connect(db));
    }
    QVERIFY(registerOne(db));
    QVERIFY(Documents::signOpinion(db, kNumber, QStringLiteral("请阅")));
    QVERIFY(Documents::endCirculation(db, kNumber));
    const QVector<LogRow> rows = logRows(db);
    // The entries are 登记, 拟办 and 传阅结束, so index 3 - 2 = 1 is the opinion. Having one entry after
    // it shows that the check names the place of the change and not simply the end of the log.
    const qint64 opinion = rows[rows.size() - 2].number;
    QCOMPARE(AuditLog::check(*db.engine()).found, AuditChain::Check::Break::None);
    db.close();
    // On the server even the owner must first switch off the trigger and grant itself UPDATE. The
    // transaction puts the trigger back together with the change, or undoes everything if a step
    // fails.
    if (testsOnServer())
        QVERIFY2(psql(own->settings,
                      QStringLiteral("BEGIN; ALTER TABLE 操作日志 DISABLE TRIGGER 操作日志_只增; "
                                     "GRANT UPDATE ON 操作日志 TO CURRENT_USER; %1; "
                                     "ALTER TABLE 操作日志 ENABLE TRIGGER 操作日志_只增; COMMIT")
                          .arg(tamper),
                      &error),
                 qPrintable(error));
    else
        QVERIFY2(sqlcipher(tamper, &error), qPrintable(error));

    QVERIFY(testsOnServer() ? db.connectRegister(own->settings) : RecordStore::connect(db));
    const AuditLog::Verdict v = AuditLog::check(*db.engine());
    QCOMPARE(v.found, AuditChain::Check::Break::Changed);
    QCOMPARE(v.firstBroken, opinion);
    QVERIFY(AuditLog::verdictText(v).contains(QString::number(opinion)));
    QVERIFY(Documents::archive(db, kNumber, {QDateTime(QDate(2026, 3, 9), QTime()), "A", "B", "C"}));
    QVERIFY(Documents::find(db, kNumber)->state == Schema::kArchived);
}

// On the server the register's role may add rows to the log, never change, delete or
// empty them; not even its owner gets past the trigger.
void AuditLogTest::registersRoleCannotRewriteTheLog()
{
    if (!testsOnServer())
        QSKIP("a file has no roles: there the chain is the protection");
    OwnServer own(QStringLiteral("roles"), [](PrivateServer &s) {
        return s.createPasswordRole(QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("roles"));
    });
    QVERIFY(own.ready);
    // Same server and database as the owner's, only with the role made before the layout.
    ServerSettings clerk = own.settings;
    clerk.user = QStringLiteral("clerk");
    clerk.password = QStringLiteral("pw");
    Connection db;
    QVERIFY2(db.connectRegister(clerk), qPrintable(db.lastError()));
    QVERIFY(registerOne(db));
    for (const char *sql : {"UPDATE 操作日志 SET 账号 = 'x'", "DELETE FROM 操作日志", "TRUNCATE 操作日志"}) {
        QVERIFY2(!db.engine()->run(QString::fromUtf8(sql)), sql);
        // The wording shows that the missing right stopped the statement, and not a mistake in it
        // or the trigger.
        QVERIFY2(db.lastError().contains(QStringLiteral("permission denied")), qPrintable(db.lastError()));
    }
    Connection owner;
    QVERIFY(owner.connectRegister(own.settings));
    // The GRANT comes first and has to succeed. From then on the owner has the rights, so what
    // refuses the other three is the trigger.
    for (const char *sql : {"GRANT UPDATE, DELETE, TRUNCATE ON 操作日志 TO CURRENT_USER", "UPDATE 操作日志 SET 账号 = 'x'",
                            "DELETE FROM 操作日志", "TRUNCATE 操作日志"}) {
        const bool ran = owner.engine()->run(QString::fromUtf8(sql));
        QCOMPARE(ran, QByteArray(sql).startsWith("GRANT"));
    }
    QCOMPARE(AuditLog::check(*db.engine()).found, AuditChain::Check::Break::None);
    // Still having entries matters as much as an unbroken chain: a DELETE or TRUNCATE that got
    // through would have left none.
    QVERIFY(AuditLog::check(*db.engine()).rows > 0);
}

// Workstations changing documents at the same moment each take their turn at the
// log's end: one chain, no fork.
void AuditLogTest::workstationsAtOnceLeaveOneChain()
{
    Register r;
    // One document for each thread, so that the threads compete for the end of the log and not for
    // the same document.
    for (int i = 1; i <= 4; ++i) {
        QString number = QStringLiteral("20260000%1").arg(i);
        QVERIFY(Documents::registerNew(r.db, number, 2026, newDocument()));
    }
    const qint64 from = lastNumber(r.db);
    constexpr int kEach = 15;
    std::atomic<int> stored{0};
    std::vector<std::thread> clerks;
    for (int i = 1; i <= 4; ++i)
        clerks.emplace_back([&stored, i] {
            // Each thread opens a connection of its own, as a separate workstation would. If that
            // fails it returns, and the count of stored changes falls short below.
            Connection db;
            if (!RecordStore::connect(db))
                return;
            for (int k = 0; k < kEach; ++k) {
                Document d;
                // The text differs in each round, 第0次 to 第14次, because an update that changes
                // nothing has nothing to log.
                d.set(QStringLiteral("来文摘要"), QStringLiteral("第%1次").arg(k));
                // An update may be refused while another thread is writing, so it is tried up to
                // 50 times. The refused tries must leave no entry, or the count below would exceed
                // 60.
                for (int attempt = 0; attempt < 50; ++attempt)
                    if (Documents::update(db, QStringLiteral("20260000%1").arg(i), d)) {
                        ++stored;
                        break;
                    }
            }
        });
    for (std::thread &t : clerks)
        t.join();
    QCOMPARE(stored.load(), 4 * kEach);
    const QVector<LogRow> rows = logRows(r.db, from);
    QCOMPARE(rows.size(), 4 * kEach);
    const AuditLog::Verdict v = AuditLog::check(*r.db.engine());
    QCOMPARE(v.found, AuditChain::Check::Break::None);
    // On an empty log the 4 registrations and 60 updates end at number 64, and the check must have
    // walked through all 64.
    QCOMPARE(v.rows, rows.constLast().number);
}

// The log is the engine's: the register's table list does not name it, on a new register
// and on one laid out before it (which gets it when opened).
void AuditLogTest::logIsHidden()
{
    Register r;
    QVERIFY(!r.db.tables().contains(AuditLog::table()));
    QVERIFY(r.db.tables().contains(Schema::kDocuments));
    // Dropping the table imitates a register laid out before there was a log; connecting again has
    // to create it.
    QVERIFY(r.db.engine()->run(QStringLiteral("DROP TABLE 操作日志")));
    r.db.close();
    QVERIFY(RecordStore::connect(r.db));
    QVERIFY(registerOne(r.db));
    QCOMPARE(logRows(r.db).size(), 1);
    // Number 1 shows that the log was made anew and took the registration as its first entry.
    QCOMPARE(logRows(r.db)[0].number, 1);
}

// The guiless main makes a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(AuditLogTest)
#include "tst_audit_log.moc"
