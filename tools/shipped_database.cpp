#include "tools/shipped_database.h"

#include "records/connection.h"
#include "records/password.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/file/sqlcipher_engine.h"
#include "records/copy/table_layout.h"

#include <QFile>
#include <QStringList>

namespace ShippedDatabase {

namespace {

bool fill(Connection &db)
{
    for (const QString &sql : TableLayout::fileStatements())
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
