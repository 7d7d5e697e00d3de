/*
 * Fills a program folder with known accounts, units, documents and hand-overs through the
 * program's own record classes, and reads tables back as plain values. The constructor resets the
 * session before it signs in the chosen user and connects, and the destructor resets it again, so
 * no user carries over to the next test. The tests count on these rows and on the order they are
 * added in.
 */
#include "tests/admin/admin_support.h"

#include "platform/settings.h"
#include "records/engine.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"

#include <QHash>

AdminFolder::AdminFolder(const QString &user)
{
    resetSession();
    session().UserName = user;
    RecordStore::connect(db);
    addAccount(QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("市政府"), QStringLiteral("办公室"));
    addAccount(QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("财政局"), QStringLiteral("预算科"));
    addUnit(QStringLiteral("北京市财政局"));
    addUnit(QStringLiteral("上海市教委"));
    addDocument(db, {QStringLiteral("202600001"), QStringLiteral("新登记"), QStringLiteral("2026-01-05"),
                     QStringLiteral("北京市财政局"), QStringLiteral("京财[2026]1号"), QStringLiteral("关于预算的通知")});
    // The quote and the characters % [ ] are special in SQL text or patterns, so tests over this
    // document also cover quoting.
    addDocument(db, {QStringLiteral("202600002"), QStringLiteral("传阅中"), QStringLiteral("2026-02-01"),
                     QStringLiteral("上海市教委"), QStringLiteral("沪教'2号"), QStringLiteral("100% [急]")});
    addHandOver(db, {QStringLiteral("202600002"), QStringLiteral("1"), QStringLiteral("2026-02-02 09:00"), QStringLiteral("王五")});
    addHandOver(db, {QStringLiteral("202600002"), QStringLiteral("2"), QStringLiteral("2026-02-03 10:30"), QStringLiteral("赵六")});
    // Added last and without a reader, so the hand-overs include one with an empty 阅文人员.
    addHandOver(db, {QStringLiteral("202600001"), QStringLiteral("1"), QStringLiteral("2026-01-06 08:00"), QString()});
}

AdminFolder::~AdminFolder() { resetSession(); }

void AdminFolder::addAccount(const QString &name, const QString &password, const QString &unit, const QString &department)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 用户信息表"));
    rs.addNew();
    rs.setText("用户名称", name);
    // A hash is slow to make on purpose; each fixture password is hashed once per run.
    static QHash<QString, QString> hashes;
    // The cache is static, so accounts with the same password share one hash for the whole run.
    if (!hashes.contains(password))
        hashes.insert(password, PasswordHash::make(password));
    rs.setText("用户密码", hashes.value(password));
    rs.setText("所在单位", unit);
    rs.setText("所在部门", department);
    rs.update();
}

void AdminFolder::addUnit(const QString &name)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 来文单位信息表"));
    rs.addNew();
    rs.setText("单位名称", name);
    rs.update();
}

QList<QVariantList> rowsOf(Connection &db, const QString &table)
{
    QList<QVariantList> rows;
    // By rowid, so the order is that of the keys and two readings can be compared row by row.
    auto st = db.engine()->prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    while (st && st->step()) {
        QVariantList row;
        for (int c = 0; c < st->columnCount(); ++c)
            row << st->value(c);
        rows << row;
    }
    return rows;
}

QList<QVariantList> rowsOf(const QString &path, const QString &table)
{
    Connection db;
    // A file that cannot be opened gives the same empty list as an empty table; a test should
    // compare a row count that is not 0.
    if (!db.connect(path, Settings::databasePassword()))
        return {};
    return rowsOf(db, table);
}
