// The database the program folder ships with: its tables, indexes and first rows.
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/text/date_text.h"
#include "records/text/jet_dialect.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/schema/table_layout.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace RecordsTests;

// Checks a newly shipped database from several sides: table layouts, first rows, indexes, use by
// an outside client, and the refusal to create one over an existing file. The slots ending in
// _data fill rows that Qt Test feeds, one run per row, to the slot of the same name, which reads
// them with QFETCH. The schema tests open their own Store and read through a Recordset or the
// support helpers. The client test closes its connection before another process writes, then
// connects again, while the creation test works on files in a temporary folder.
class ShippedDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void shippedTables_data();
    void shippedTables();
    void shippedAdminAccount();
    void shippedReportSettings();
    void shippedIndexes_data();
    void shippedIndexes();
    void registerNumbersBeyondAsciiIndexed();
    void plainClientWrites();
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
    // The count is that of the rows in shippedTables_data, so a new table needs both a row there
    // and a new number here.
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
    // Only a positive number is asked for, so the test does not depend on which one the account
    // was given.
    QVERIFY(rs.integer("用户编号") > 0);
    const QString stored = rs.text("用户密码");
    // The prefix is ten characters long, and a failure prints just the first ten of what is
    // stored, enough to see the wrong scheme without printing the rest of the hash.
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored.left(10)));
    QVERIFY(PasswordHash::matches(stored, QStringLiteral("kelup")));
    // A password that differs only in the case of one letter must be refused, and so must a null
    // one.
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
    // The register must start empty: plainClientWrites and createNeverOverwrites expect exactly
    // the rows they add themselves.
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
    // Not unique, because one document may be handed over many times, while the index above allows
    // a register number only once.
    QTest::newRow("hand-overs by document") << Schema::kCirculation << QStringList{"登记号", "记录顺序"} << false;
    QTest::newRow("hand-overs out, by day") << Schema::kCirculation << QStringList{"返回时间", "传阅时间", "登记号"} << false;
    // The lists of one state, and of every document, in the order of a column whose
    // byte order is its order; the text columns are ordered by a collation of the
    // program's own, which no index of the file may name.
    for (const char *column : {"登记号", "来文时间", "存档时间"})
        QTest::addRow("state, %s", column) << Schema::kDocuments << QStringList{"处理状态", column} << false;
    // The register number is missing from this list because the first row already asks for an
    // index on that column alone.
    for (const char *column : {"来文时间", "存档时间"})
        QTest::addRow("every state, %s", column) << Schema::kDocuments << QStringList{column} << false;
    // A range of dates with the number beside each date, for a range sorted by number.
    for (const char *column : {"来文时间", "存档时间"}) {
        QTest::addRow("state, %s, number", column) << Schema::kDocuments << QStringList{"处理状态", column, "登记号"} << false;
        QTest::addRow("every state, %s, number", column) << Schema::kDocuments << QStringList{column, "登记号"} << false;
    }
}

// Register numbers beyond ASCII are found at once, without reading the register.
void ShippedDatabaseTest::registerNumbersBeyondAsciiIndexed()
{
    Store s;
    QVERIFY(s.connected);
    Recordset plan;
    plan.bind(&s.db);
    QVERIFY(plan.open(QStringLiteral("EXPLAIN QUERY PLAN ") + TableLayout::plainCodesProbe(false)));
    // EXPLAIN QUERY PLAN describes the plan without running the query, and its detail text names
    // the index chosen. Renaming the index therefore means changing this text too.
    QVERIFY2(plan.text("detail").contains(QStringLiteral("收文登记表_登记号_非ASCII")), qPrintable(plan.text("detail")));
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
        // index_info lists the columns by their place in the index, so cols keeps that order. The
        // comparison below is exact: an index on 处理状态, 来文时间, 登记号 does not satisfy the row that
        // asks for the first two only.
        for (int k = info.recordCount(); k > 0; --k, info.moveNext())
            cols << info.text("name");
        // A partial index holds only some rows: it serves no list.
        if (cols == columns && list.integer("partial") == 0) {
            found = true;
            // The catalogue gives a number, turned into a bool for the comparison. An index with
            // the right columns but the wrong uniqueness fails here, and the search does not go on
            // to another.
            QCOMPARE(list.integer("unique") != 0, unique);
        }
    }
    QVERIFY2(found, qPrintable(columns.join(QLatin1Char(','))));
}

// Other programs read and write the file with the plain SQLCipher command line, which
// knows no collation or function of this program: its indexes must not need one.
void ShippedDatabaseTest::plainClientWrites()
{
    Store s;
    QVERIFY(s.connected);
    // Closed before the client starts, so the other process does not write beside an open
    // connection of this one.
    s.db.close();
    const QString client = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    QVERIFY2(!client.isEmpty(), "the sqlcipher command line is missing (build.sh installs it)");
    QProcess p;
    p.start(client, {Paths::databaseFile()});
    QVERIFY(p.waitForStarted());
    // The key has to come before the statements that touch the file. The later document is
    // inserted first, so the sorted reads below cannot pass by insertion order alone, and the
    // UPDATE changes a column that several indexes hold.
    p.write(QStringLiteral("PRAGMA key='%1';\n"
                           "INSERT INTO 收文登记表 (登记号,来文时间,来文单位,处理状态) "
                           "VALUES ('202600002','2026-03-02 00:00:00','乙单位','新登记'),"
                           "('202600001','2026-03-01 00:00:00','甲单位','新登记');\n"
                           "INSERT INTO 传阅登记表 (登记号,传阅时间,阅文人员) VALUES ('202600001','2026-03-03 09:00:00','张三');\n"
                           "UPDATE 收文登记表 SET 处理状态='传阅中' WHERE 登记号='202600001';\n"
                           "PRAGMA integrity_check;\n")
                .arg(Settings::databasePassword())
                .toUtf8());
    // The end of input makes the client quit; without it the wait below would run its full 30
    // seconds and fail.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput().trimmed(), err = p.readAllStandardError().trimmed();
    // Checked before the output, so that a failed statement shows the client's own error message.
    QVERIFY2(p.exitCode() == 0 && err.isEmpty(), err.constData());
    QCOMPARE(out, QByteArray("ok"));

    Connection db;
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(readColumn(db, QStringLiteral("select 登记号 from 收文登记表 ORDER BY 来文时间 DESC"), "登记号"),
             (QStringList{"202600002", "202600001"}));
    QCOMPARE(readColumn(db, QStringLiteral("select 登记号 from 收文登记表 where 处理状态='传阅中' ORDER BY 登记号"), "登记号"),
             QStringList{"202600001"});
    // The client's INSERT gave no 返回时间, so the hand-over must read back as null, not as an empty
    // text.
    QCOMPARE(countRows(db, QStringLiteral("select * from 传阅登记表 where 返回时间 is null")), 1);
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
        // This connection lives only inside the block and is gone before the file's bytes are
        // taken for the comparison.
        Connection db;
        QVERIFY(db.connect(path, password));
        // A newly created register has no rows, so the one document added here tells the old
        // database from a fresh one.
        QVERIFY(addDocument(db, "202400001"));
    } else {
        QVERIFY(writeFile(path, "not a database"));
    }
    const QByteArray before = fileBytes(path);

    QVERIFY(!ShippedDatabase::create(path, password));
    QCOMPARE(fileBytes(path), before);
    // Beyond equal bytes, the database must still open with its password and hold its one
    // document.
    if (database) {
        Connection db;
        QVERIFY(db.connect(path, password));
        QCOMPARE(countRows(db, "select * from 收文登记表"), 1);
    }
    // A file that cannot be written leaves nothing behind.
    const QString nowhere = dir.filePath(QStringLiteral("missing/sw.mdb"));
    // The folder "missing" was never made, so the file cannot be created there.
    QVERIFY(!ShippedDatabase::create(nowhere, password));
    QVERIFY(!QFile::exists(nowhere));
}

// This main runs without a GUI, so the tests need no display. The class with Q_OBJECT is defined
// in a .cpp file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(ShippedDatabaseTest)
#include "tst_shipped_database.moc"
