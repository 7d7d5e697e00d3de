// The connection and the connection routine: files, folders, several connections, waiting for a writer and a damaged file.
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

namespace {

QStringList indexNames(Connection &db)
{
    return readColumn(db, QStringLiteral("select name from sqlite_master where type='index' and sql is not null "
                                         "ORDER BY name"),
                      "name");
}

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void connectToFile_data();
    void connectToFile();
    void connectionRoutine();
    void connectionRoutineFollowsProgramFolder();
    void severalConnections();
    void connectWaitsForAWriter();
    void damagedFile();
    void olderRegisterGetsIndexes();
};

void ConnectionTest::connectToFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("other password") << "other password";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("random bytes after a database header") << "header";
    QTest::newRow("short file") << "short";
    QTest::newRow("empty file") << "empty";
}

void ConnectionTest::connectToFile()
{
    QFETCH(QString, kind);
    const QString password = QStringLiteral("35827146");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sw.mdb"));
    if (kind == QLatin1String("other password"))
        QVERIFY(records::SqlCipherEngine::createFile(path, QStringLiteral("12345678")));
    else if (kind == QLatin1String("random"))
        QVERIFY(writeFile(path, randomBytes(8192, 7)));
    else if (kind == QLatin1String("header"))
        QVERIFY(writeFile(path, QByteArray("SQLite format 3", 16) + randomBytes(4080, 11)));
    else if (kind == QLatin1String("short"))
        QVERIFY(writeFile(path, "0123456789"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(path, QByteArray()));
    const bool existed = QFile::exists(path);
    const QByteArray before = fileBytes(path);

    Connection db;
    QVERIFY(!db.connect(path, password));
    QVERIFY(!db.isConnected());
    QCOMPARE(QFile::exists(path), existed);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existed ? 1 : 0);

    // Reading through a failed connection gives an empty result.
    Recordset rs;
    rs.bind(&db);
    QVERIFY(!rs.open(QStringLiteral("select * from 收文登记表")));
    QCOMPARE(rs.recordCount(), 0);

    if (kind == QLatin1String("other password")) {
        QVERIFY(db.connect(path, QStringLiteral("12345678")));
        QVERIFY(db.isConnected());
    }
}

void ConnectionTest::connectionRoutine()
{
    {
        ProgramFolder folder;
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(db.isConnected());
        const QStringList tables = db.tables();
        QCOMPARE(QSet<QString>(tables.begin(), tables.end()),
                 QSet<QString>({Schema::kDocuments, Schema::kCirculation, Schema::kUsers, Schema::kSenderUnits,
                                Schema::kReportInfo}));
        QCOMPARE(RecordStore::reportConnectionText(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder.path() +
                     QStringLiteral("\\data\\sw.mdb;User ID=admin;Password=;Jet OLEDB:Database Password=35827146"));
        db.close();
        QVERIFY(!db.isConnected());
        QVERIFY(RecordStore::connect(db)); // the refresh reconnects the same object

        // The file on disk may be spelt sw.MDB.
        db.close();
        QVERIFY(QFile::rename(folder.databasePath(), folder.path() + QStringLiteral("/data/sw.MDB")));
        QVERIFY(RecordStore::connect(db));
        QCOMPARE(countRows(db, "select * from 用户信息表"), 1);

        // The password comes from the settings file; another one does not open the file.
        db.close();
        folder.writeSettings("[database]\npassword=11111111\n");
        QVERIFY(!RecordStore::connect(db));

        // The report's connection text carries a password with ";", "=" and quotes whole.
        const QString odd = QStringLiteral("a;b=c\"d'e;");
        ConnectionText::Parts parts;
        QVERIFY(ConnectionText::parse(QStringLiteral("Provider=x;Data Source=") + folder.path() +
                                          QStringLiteral("\\data\\sw.mdb;Jet OLEDB:Database Password=") + odd,
                                      &parts));
        QCOMPARE(parts.password, odd);
        QCOMPARE(parts.file, folder.path() + QStringLiteral("/data/sw.MDB"));
    }
    {
        ProgramFolder folder(ProgramFolder::NoDatabase);
        Connection db;
        QVERIFY(!RecordStore::connect(db));
        QVERIFY(!db.isConnected());
        QVERIFY(QDir(folder.path() + QStringLiteral("/data")).isEmpty());
    }
}

void ConnectionTest::connectionRoutineFollowsProgramFolder()
{
    ProgramFolder first;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(addDocument(db, "202400001"));
    }
    ProgramFolder second; // the program now runs from here
    Connection db;
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(countRows(db, "select * from 收文登记表"), 0);
    Paths::setProgramFolder(first.path());
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(countRows(db, "select * from 收文登记表"), 1);
}

// A connection made while another one is committing waits for it instead of failing,
// the check of the key included.
void ConnectionTest::connectWaitsForAWriter()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(s.db.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(addDocument(s.db, "202400001"));
    std::thread writer([&s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        s.db.commit();
    });
    Connection late;
    const bool connected = RecordStore::connect(late);
    writer.join();
    QVERIFY2(connected, qPrintable(late.lastError()));
    QCOMPARE(countRows(late, "select * from 收文登记表"), 1);
}

void ConnectionTest::severalConnections()
{
    Store s; // the main window's connection
    QVERIFY(s.connected);
    Recordset main;
    main.bind(&s.db);
    QVERIFY(main.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(main.recordCount(), 0);
    {
        // A dialog saves while the main window's result stays open and is read again.
        Connection dialog;
        QVERIFY(RecordStore::connect(dialog));
        QVERIFY(dialog.begin());
        QVERIFY(addDocument(dialog, "202400001"));
        Recordset reading;
        reading.bind(&s.db);
        QVERIFY(reading.open(QStringLiteral("select 登记号 from 收文登记表")));
        QCOMPARE(reading.recordCount(), 0);
        QVERIFY(dialog.commit()); // the main connection's reads hold nothing
    }
    QCOMPARE(main.recordCount(), 0); // the last result stays until the refresh
    s.db.close();
    RecordStore::connect(s.db);
    main.bind(&s.db);
    QVERIFY(main.open(QStringLiteral("select 登记号 from 收文登记表")));
    QCOMPARE(main.recordCount(), 1);
}


// A filled register whose file then has bytes flipped past its middle, as a failing
// disk leaves it: the damage is found by the first statement that reads there, told
// once, and from then on nothing is written to the file by any connection.
void ConnectionTest::damagedFile()
{
    Store s;
    QVERIFY(s.connected);
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
        "INSERT INTO 收文登记表 (登记号,来文标题,来文摘要,处理状态) SELECT printf('%09d', 202500000+i), "
        "'标题'||i, hex(randomblob(120)), '新登记' FROM n");
    QVERIFY(s.db.begin() && s.db.engine()->run(fill) && s.db.commit());
    s.db.close();
    const QString path = Paths::databaseFile();
    const QString intact = path + QStringLiteral(".intact");
    QVERIFY(QFile::copy(path, intact));
    QByteArray bytes = fileBytes(path);
    damagePastTheMiddle(bytes);
    QVERIFY(writeFile(path, bytes));

    int told = 0;
    Connection::setDamageListener([&told] { ++told; });
    Connection db;
    QVERIFY(RecordStore::connect(db)); // the file's first page is sound
    QVERIFY(!db.damaged());
    QVERIFY(countRows(db, QStringLiteral("select * from 收文登记表")) < 3000);
    QVERIFY(db.damaged());
    QCOMPARE(told, 1);

    // Every connection of the program knows; nothing is written, nothing told twice.
    Connection other;
    QVERIFY(RecordStore::connect(other));
    QVERIFY(other.damaged());
    QVERIFY(!addDocument(other, QStringLiteral("202699999")));
    QVERIFY(!other.execute(QStringLiteral("delete * from 传阅登记表")));
    QVERIFY(!other.begin());
    countRows(other, QStringLiteral("select * from 收文登记表"));
    QCOMPARE(told, 1);
    other.close();
    db.close();
    QCOMPARE(fileBytes(path), bytes);

    // The whole-file check a backup makes: the intact copy passes; a damaged copy fails
    // even when nothing has read the damaged part yet.
    const QString password = Settings::databasePassword();
    Connection sound;
    QVERIFY(sound.connect(intact, password));
    QVERIFY(sound.checkWholeFile());
    QVERIFY(!sound.damaged());
    const QString second = path + QStringLiteral(".second");
    QVERIFY(writeFile(second, bytes));
    Connection unread;
    QVERIFY(unread.connect(second, password));
    QVERIFY(!unread.damaged());
    QVERIFY(!unread.checkWholeFile());
    QVERIFY(unread.damaged());
    QCOMPARE(told, 2);
    Connection::setDamageListener(nullptr);
}

// A register made before the lists' indexes gets all of them when it is opened, unless
// the file cannot take them then (another writer at work): it opens as it is and gets
// them at a later open.
void ConnectionTest::olderRegisterGetsIndexes()
{
    Store s;
    QVERIFY(s.connected);
    QVERIFY(seedCirculation(s.db));
    const QStringList laidOut = indexNames(s.db);
    const QString older = QStringLiteral("('收文登记表_登记号', '传阅登记表_登记号')");
    const QStringList added = readColumn(
        s.db, QStringLiteral("select name from sqlite_master where type='index' and name not in ") + older, "name");
    for (const QString &name : added)
        QVERIFY(s.db.engine()->run(QStringLiteral("DROP INDEX ") + name));
    QCOMPARE(indexNames(s.db).size(), 2);
    const QString list = QStringLiteral("select 登记号 from 收文登记表 where 处理状态='传阅中' ORDER BY 登记号 DESC");
    const QStringList rows = readColumn(s.db, list, "登记号");

    QVERIFY(s.db.engine()->run(QStringLiteral("BEGIN IMMEDIATE")));
    Connection whileWriting;
    QVERIFY2(RecordStore::connect(whileWriting), qPrintable(whileWriting.lastError()));
    QCOMPARE(readColumn(whileWriting, list, "登记号"), rows);
    QVERIFY(s.db.rollback());
    QCOMPARE(indexNames(s.db).size(), 2);

    Connection later;
    QVERIFY(RecordStore::connect(later));
    QCOMPARE(indexNames(later), laidOut);
    QCOMPARE(readColumn(later, list, "登记号"), rows);
    QCOMPARE(indexNames(whileWriting), laidOut);
}

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"
