#include "tools/shipped_database.h"

#include "records/connection.h"
#include "records/password.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/sqlcipher_engine.h"

#include <QFile>
#include <QStringList>

namespace ShippedDatabase {

const QStringList &schemaStatements()
{
    // Declared types give the column kinds: VARCHAR text, LONGTEXT long text,
    // INTEGER whole number, DATETIME date; the auto numbers are INTEGER PRIMARY KEY.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE 收文登记表 (登记号 VARCHAR(255), 登记人 VARCHAR(255), 来文时间 DATETIME, "
                       "发文时间 DATETIME, 来文单位 VARCHAR(255), 来文字号 VARCHAR(255), 来源途径 VARCHAR(255), "
                       "来文份数 INTEGER, 来文页数 INTEGER, 秘级 VARCHAR(255), 缓急程度 VARCHAR(255), "
                       "来文标题 VARCHAR(255), 来文摘要 LONGTEXT, 附件说明 VARCHAR(255), 存放路径 VARCHAR(255), "
                       "处理状态 VARCHAR(255), 拟办意见 LONGTEXT, 存档时间 DATETIME, 存档编号 VARCHAR(255), "
                       "存档人 VARCHAR(255), 存档位置 VARCHAR(255))"),
        QStringLiteral("CREATE TABLE 传阅登记表 (登记号 VARCHAR(255), 传阅序号 VARCHAR(255), 传阅时间 DATETIME, "
                       "阅文人员 VARCHAR(255), 阅文意见 VARCHAR(255), 返回时间 DATETIME, 备注 VARCHAR(255), "
                       "记录顺序 INTEGER PRIMARY KEY AUTOINCREMENT)"),
        QStringLiteral("CREATE TABLE 用户信息表 (用户编号 INTEGER PRIMARY KEY AUTOINCREMENT, 用户名称 VARCHAR(255), "
                       "用户密码 VARCHAR(255), 所在单位 VARCHAR(255), 所在部门 VARCHAR(255))"),
        QStringLiteral("CREATE TABLE 来文单位信息表 (单位编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单位名称 VARCHAR(255))"),
        QStringLiteral("CREATE TABLE 报表信息 (处理笺标题 VARCHAR(255))"),
        QStringLiteral("CREATE UNIQUE INDEX 收文登记表_登记号 ON 收文登记表 (登记号)"),
        QStringLiteral("CREATE INDEX 传阅登记表_登记号 ON 传阅登记表 (登记号, 记录顺序)"),
    };
    return statements;
}

namespace {

bool fill(Connection &db)
{
    for (const QString &sql : schemaStatements())
        if (!db.engine()->run(sql))
            return false;
    return writeFirstRows(db);
}

} // namespace

bool writeFirstRows(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 用户信息表"));
    rs.addNew();
    rs.setText("用户名称", Schema::kAdministrator);
    rs.setText("用户密码", PasswordHash::make(QStringLiteral("kelup")));
    rs.setText("所在单位", QString());
    rs.setText("所在部门", QString());
    if (!rs.update())
        return false;
    rs.open(QStringLiteral("select * from 报表信息"));
    rs.addNew();
    rs.setText("处理笺标题", QStringLiteral("收文处理笺"));
    return rs.update();
}

bool create(const QString &path, const QString &password)
{
    if (!records::SqlCipherEngine::createFile(path, password))
        return false;
    bool ok = false;
    {
        Connection db;
        ok = db.connect(path, password) && db.begin() && fill(db) && db.commit();
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace ShippedDatabase
