// The settings file: values come back exactly as they were written, by the program
// or by hand, and writing one key keeps the rest of the file.
#include "platform/settings.h"
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/record_store.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray fileText(const ProgramFolder &folder)
{
    QFile f(folder.path() + QStringLiteral("/ini/sys.ini"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void valuesReadAsWritten_data();
    void valuesReadAsWritten();
    void writingKeepsTheRestOfTheFile();
    void defaults();
    void serverSectionChoosesTheEngine();
};

void SettingsTest::valuesReadAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "358,27146";
    QTest::newRow("quotes") << "\"kelup\"";
    QTest::newRow("single quote") << "ke'lup";
    QTest::newRow("semicolon") << "abc;def";
    QTest::newRow("hash and equals") << "a#b=c";
    QTest::newRow("backslash") << "C:\\x\\y";
    QTest::newRow("percent and Chinese") << "%U密码%20";
    QTest::newRow("all together") << "a,\"b\";c'd,";
}

// Through the program's own write, and written by hand in the file.
void SettingsTest::valuesReadAsWritten()
{
    QFETCH(QString, value);
    {
        ProgramFolder folder;
        QVERIFY(Settings::write("database", "password", value));
        QVERIFY(Settings::write("login", "preset", value));
        QCOMPARE(Settings::databasePassword(), value);
        QCOMPARE(Settings::loginPreset(), value);
    }
    {
        ProgramFolder folder;
        folder.writeSettings("[dateform]\r\ndateform=1\r\n[database]\r\npassword = " + value.toUtf8() +
                             "\r\n[login]\r\npreset=" + value.toUtf8() + "\r\n");
        QCOMPARE(Settings::databasePassword(), value);
        QCOMPARE(Settings::loginPreset(), value);
        QCOMPARE(Settings::dateForm(), 1);
    }
}

void SettingsTest::writingKeepsTheRestOfTheFile()
{
    ProgramFolder folder;
    folder.writeSettings("; the printed date form\n[DateForm]\ndateform=1\n\n[other]\nkey=v,1\n");
    QVERIFY(Settings::write("dateform", "dateform", "0"));
    QVERIFY(Settings::write("database", "password", "p;1"));
    QVERIFY(Settings::write("other", "second", "x"));
    QCOMPARE(fileText(folder),
             QByteArray("; the printed date form\n[DateForm]\ndateform=0\n\n[other]\nkey=v,1\nsecond=x\n[database]\npassword=p;1\n"));
    QCOMPARE(Settings::read("other", "key", "-"), QStringLiteral("v,1"));
    // A value that would take two lines is refused and changes nothing.
    QVERIFY(!Settings::write("other", "key", "a\nb"));
    QCOMPARE(Settings::read("other", "key", "-"), QStringLiteral("v,1"));
}

void SettingsTest::defaults()
{
    ProgramFolder folder;
    QCOMPARE(Settings::databasePassword(), QStringLiteral("35827146"));
    QCOMPARE(Settings::loginPreset(), QStringLiteral("kelup"));
    folder.writeSettings("[database]\n;password=1\n");
    QCOMPARE(Settings::databasePassword(), QStringLiteral("35827146"));
    folder.writeSettings("[database]\npassword=\n");
    QCOMPARE(Settings::databasePassword(), QString());
}

// Without a database named in [postgresql] the register is the program folder's file;
// with one, connections go to that server (here one that is not there) and never to
// the file. The password is read exactly as written.
void SettingsTest::serverSectionChoosesTheEngine()
{
    ProgramFolder folder;
    QVERIFY(!Settings::server().isSet());
    Connection db;
    QVERIFY(RecordStore::connect(db));
    folder.writeSettings("[postgresql]\nhost=" + folder.path().toUtf8() +
                         "/no-server\nport=5433\ndatabase=register\nuser=clerk\nsslmode=disable\npassword=p;w=1\n");
    const ServerSettings s = Settings::server();
    QVERIFY(s.isSet());
    QCOMPARE(s.host, folder.path() + QStringLiteral("/no-server"));
    QCOMPARE(s.port, QStringLiteral("5433"));
    QCOMPARE(s.database, QStringLiteral("register"));
    QCOMPARE(s.user, QStringLiteral("clerk"));
    QCOMPARE(s.sslmode, QStringLiteral("disable"));
    QCOMPARE(s.password, QStringLiteral("p;w=1"));
    QVERIFY(!RecordStore::connect(db));
    QVERIFY(!db.isConnected());
    QVERIFY(!db.lastError().isEmpty());
    QVERIFY(!db.lastError().contains(QStringLiteral("p;w=1")));
    // The report layer's connection text names the register's file: it goes to the
    // server as well.
    Connection report;
    QVERIFY(!ConnectionText::connect(report, RecordStore::reportConnectionText()));
    folder.writeSettings("[postgresql]\ndatabase=\n");
    QVERIFY(RecordStore::connect(db));
    QVERIFY(ConnectionText::connect(report, RecordStore::reportConnectionText()));
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
