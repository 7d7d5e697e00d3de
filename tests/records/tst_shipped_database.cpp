// The database the program folder ships with: its tables, indexes and first rows.
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/text/date_text.h"
#include "records/text/jet_dialect.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/sql_text.h"
#include "records/file/sqlcipher_engine.h"
#include "records/text/text_rules.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tests/records/records_support.h"
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace RecordsTests;

class ShippedDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void shippedTables_data();
    void shippedTables();
    void shippedAdminAccount();
    void shippedReportSettings();
    void shippedIndexes_data();
    void shippedIndexes();
    void createNeverOverwrites_data();
    void createNeverOverwrites();
};

void ShippedDatabaseTest::shippedTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("documents") << Schema::kDocuments << kDocumentColumns;
    QTest::newRow("circulation") << Schema::kCirculation << kCirculationColumns;
    QTest::newRow("accounts") << Schema::kUsers << QStringList{"用户编号", "用户名称", "用户密码", "所在单位", "所在部门"};
    QTest::newRow("sender units") << Schema::kSenderUnits << QStringList{"单位编号", "单位名称"};
    QTest::newRow("report settings") << Schema::kReportInfo << QStringList{"处理笺标题"};
}

void ShippedDatabaseTest::shippedTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    Store s;
    QVERIFY(s.connected);
    QCOMPARE(s.db.tables().size(), 5);
    QCOMPARE(s.db.columnsOf(table), columns);
    // The recordset lists the columns in the same order.
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from ") + table));
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    QCOMPARE(names, columns);
}

void ShippedDatabaseTest::shippedAdminAccount()
{
    Store s;
    QVERIFY(s.connected);
    Recordset rs;
    rs.bind(&s.db);
    QVERIFY(rs.open(QStringLiteral("select * from 用户信息表")));
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text("用户名称"), Schema::kAdministrator);
    QVERIFY(rs.integer("用户编号") > 0);
    const QString stored = rs.text("用户密码");
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored.left(10)));
    QVERIFY(PasswordHash::matches(stored, QStringLiteral("kelup")));
    QVERIFY(!PasswordHash::matches(stored, QStringLiteral("Kelup")));
    QVERIFY(!PasswordHash::matches(stored, QString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("kelup"), QStringLiteral("kelup"))); // plain text is no hash
}

void ShippedDatabaseTest::shippedReportSettings()
{
    Store s;
    QVERIFY(s.connected);
    const QStringList titles = readColumn(s.db, "select 处理笺标题 from 报表信息", 0);
    QCOMPARE(titles.size(), 1);
    QVERIFY(!titles.first().trimmed().isEmpty());
    QCOMPARE(countRows(s.db, "select * from 收文登记表"), 0);
    QCOMPARE(countRows(s.db, "select * from 传阅登记表"), 0);
    QCOMPARE(countRows(s.db, "select * from 来文单位信息表"), 0);
}

void ShippedDatabaseTest::shippedIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("unique");
    QTest::newRow("documents by number") << Schema::kDocuments << QStringList{"登记号"} << true;
    QTest::newRow("hand-overs by document") << Schema::kCirculation << QStringList{"登记号", "记录顺序"} << false;
}

void ShippedDatabaseTest::shippedIndexes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(bool, unique);
    Store s;
    QVERIFY(s.connected);
    // The indexes as the engine's own catalogue lists them.
    Recordset list;
    list.bind(&s.db);
    QVERIFY(list.open(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table)));
    bool found = false;
    const int n = list.recordCount();
    for (int i = 0; i < n && !found; ++i, list.moveNext()) {
        Recordset info;
        info.bind(&s.db);
        QVERIFY(info.open(QStringLiteral("PRAGMA index_info(\"%1\")").arg(list.text("name"))));
        QStringList cols;
        for (int k = info.recordCount(); k > 0; --k, info.moveNext())
            cols << info.text("name");
        if (cols == columns) {
            found = true;
            QCOMPARE(list.integer("unique") != 0, unique);
        }
    }
    QVERIFY2(found, qPrintable(columns.join(QLatin1Char(','))));
}

void ShippedDatabaseTest::createNeverOverwrites_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("a database in use") << true;
    QTest::newRow("some other file") << false;
}

void ShippedDatabaseTest::createNeverOverwrites()
{
    QFETCH(bool, database);
    const QString password = QStringLiteral("35827146");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sw.mdb"));
    if (database) {
        QVERIFY(ShippedDatabase::create(path, password));
        Connection db;
        QVERIFY(db.connect(path, password));
        QVERIFY(addDocument(db, "202400001"));
    } else {
        QVERIFY(writeFile(path, "not a database"));
    }
    const QByteArray before = fileBytes(path);

    QVERIFY(!ShippedDatabase::create(path, password));
    QCOMPARE(fileBytes(path), before);
    if (database) {
        Connection db;
        QVERIFY(db.connect(path, password));
        QCOMPARE(countRows(db, "select * from 收文登记表"), 1);
    }
    // A file that cannot be written leaves nothing behind.
    const QString nowhere = dir.filePath(QStringLiteral("missing/sw.mdb"));
    QVERIFY(!ShippedDatabase::create(nowhere, password));
    QVERIFY(!QFile::exists(nowhere));
}

QTEST_GUILESS_MAIN(ShippedDatabaseTest)
#include "tst_shipped_database.moc"
