// Workstations that reach the register's server over the network, encrypted: with
// sslmode=verify-full the server's certificate is checked against the authority named
// in sslrootcert and against the host name reached, and the role signs in with its
// password from ini/sys.ini or from the user's ~/.pgpass. The server takes TCP
// connections only encrypted and with a password, so a workstation that is not set up
// to check the certificate, or that turns encryption off, gets the connection message
// and no connection: nothing falls back to plain text.
#include "platform/paths.h"
#include "platform/register_location.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "register/attachments.h"
#include "register/register_window.h"
#include "session/session.h"
#include "shell/login_window.h"
#include "tables/accounts.h"
#include "tests/support/private_server.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kConnectionFailed = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
const QString kRegister = QStringLiteral("register");
const QString kClerk = QStringLiteral("clerk");
const QString kPassword = QStringLiteral("Tls-Sesame-731");

// Sets an environment variable (or unsets it, for a null value) for its scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// What the server itself says of this session: whether it is encrypted, and the
// address the workstation reached it from.
struct SessionSeen {
    bool read = false;
    qint64 ssl = -1;
    QString protocol;
    QString client;
};

SessionSeen seenByServer(Connection &db)
{
    SessionSeen seen;
    auto st = db.engine()->prepare(QStringLiteral(
        "SELECT ssl, version, host(inet_client_addr()) FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
    if (st && st->step()) {
        seen.read = true;
        seen.ssl = st->value(0).toLongLong();
        seen.protocol = st->value(1).toString();
        seen.client = st->value(2).toString();
    }
    return seen;
}

} // namespace

class ServerTlsTest : public QObject {
    Q_OBJECT

    PrivateServer server_{PrivateServer::Reach::SocketAndTls};
    QTemporaryDir otherAuthorityDir_;
    QString otherAuthority_; // a certificate authority that did not sign the server's certificate

    // The clerk's settings as an office would write them.
    ServerSettings clerk(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        ServerSettings s = server_.settingsOverTls(kRegister, host);
        s.user = kClerk;
        s.password = kPassword;
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server_.start(), qPrintable(server_.error()));
        QVERIFY(server_.port() > 0);
        QVERIFY2(server_.createRegister(kRegister) && server_.createPasswordRole(kClerk, kPassword, kRegister),
                 qPrintable(server_.error()));
        QString error;
        otherAuthority_ = PrivateServer::makeCertificateAuthority(otherAuthorityDir_.path(), &error);
        QVERIFY2(!otherAuthority_.isEmpty(), qPrintable(error));
    }

    void init() { resetSession(); }

    // A program folder whose ini/sys.ini names the server: the records layer connects
    // over TCP, the server says the session is encrypted, and the register is there.
    void connectsEncryptedFromSettings()
    {
        ProgramFolder folder(ProgramFolder::NoDatabase);
        folder.writeSettings(PrivateServer::settingsSection(clerk()));
        Connection db;
        QVERIFY2(RecordStore::connect(db), qPrintable(db.lastError()));
        const SessionSeen seen = seenByServer(db);
        QVERIFY2(seen.read, qPrintable(db.lastError()));
        QCOMPARE(seen.ssl, qint64(1));
        QVERIFY2(seen.protocol.startsWith(QLatin1String("TLSv1.")), qPrintable(seen.protocol));
        QCOMPARE(seen.client, QStringLiteral("127.0.0.1"));
        QVERIFY(Accounts::names(db).contains(QStringLiteral("admin")));
    }

    // The login window signs the shipped administrator in over that connection.
    void loginWindowSignsIn()
    {
        FakeServices services;
        ProgramFolder folder(ProgramFolder::NoDatabase);
        folder.writeSettings(PrivateServer::settingsSection(clerk()));
        LoginWindow window;
        QVERIFY(!closedAtCreation(&window));
        QCOMPARE(signInAsAdmin(&window), int(QDialog::Accepted));
        QCOMPARE(services.texts(), QStringList());
        QCOMPARE(session().UserName, QStringLiteral("admin"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("otherAuthority");
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("reason"); // words of the server's or the library's reason
        QTest::newRow("host name the certificate does not name")
            << "localhost" << kPassword << false << "verify-full" << "does not match host name \"localhost\"";
        QTest::newRow("wrong password") << "127.0.0.1" << QStringLiteral("Not-") + kPassword << false << "verify-full"
                                        << "password authentication failed for user \"clerk\"";
        QTest::newRow("certificate of another authority")
            << "127.0.0.1" << kPassword << true << "verify-full" << "certificate verify failed";
        QTest::newRow("encryption turned off") << "127.0.0.1" << kPassword << false << "disable"
                                               << "no pg_hba.conf entry for host \"127.0.0.1\", user \"clerk\", "
                                                  "database \"register\", no encryption";
    }

    // Each refusal: the login window shows the connection message with the reason and
    // goes no further; the records layer has no connection; the password is in no text.
    void refused()
    {
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(bool, otherAuthority);
        QFETCH(QString, sslmode);
        QFETCH(QString, reason);
        ServerSettings s = clerk(host);
        s.password = password;
        s.sslmode = sslmode;
        if (otherAuthority)
            s.sslrootcert = otherAuthority_;
        FakeServices services;
        ProgramFolder folder(ProgramFolder::NoDatabase);
        folder.writeSettings(PrivateServer::settingsSection(s));

        Connection db;
        QVERIFY(!RecordStore::connect(db));
        QVERIFY(!db.isConnected());
        const QString why = db.failureReason();
        QVERIFY2(why.contains(reason), qPrintable(why));
        for (const QString &text : {why, db.lastError()}) {
            QVERIFY2(!text.contains(kPassword), qPrintable(text));
            QVERIFY2(!text.contains(password), qPrintable(text));
        }

        LoginWindow window;
        QVERIFY(closedAtCreation(&window));
        QCOMPARE(services.texts(), QStringList{kConnectionFailed + QLatin1Char('\n') + why});
        QVERIFY(session().UserName.isEmpty());
    }

    void passwordFromPgpass_data()
    {
        QTest::addColumn<QByteArray>("pgpass"); // null: no such file
        QTest::addColumn<bool>("connects");
        const QByteArray port = QByteArray::number(server_.port());
        QTest::newRow("line for this server, database and role")
            << "# the register\n127.0.0.1:" + port + ":register:clerk:" + kPassword.toUtf8() + "\n" << true;
        QTest::newRow("line for another role only")
            << "127.0.0.1:" + port + ":register:reader:" + kPassword.toUtf8() + "\n" << false;
        QTest::newRow("no .pgpass") << QByteArray() << false;
    }

    // Without password= in ini/sys.ini the client library takes the password from
    // ~/.pgpass, found through HOME; without a line that matches, no password is given
    // and the server refuses.
    void passwordFromPgpass()
    {
        QFETCH(QByteArray, pgpass);
        QFETCH(bool, connects);
        QTemporaryDir home;
        if (!pgpass.isNull()) {
            QFile f(home.filePath(QStringLiteral(".pgpass")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pgpass);
            f.close();
            // The library ignores a password file others may read.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        EnvironmentVariable homeFolder("HOME", QFile::encodeName(home.path()));
        EnvironmentVariable noOtherFile("PGPASSFILE", QByteArray());
        EnvironmentVariable noPassword("PGPASSWORD", QByteArray());
        ServerSettings s = clerk();
        s.password.clear();
        FakeServices services;
        ProgramFolder folder(ProgramFolder::NoDatabase);
        folder.writeSettings(PrivateServer::settingsSection(s));

        Connection db;
        QCOMPARE(RecordStore::connect(db), connects);
        if (connects) {
            QCOMPARE(seenByServer(db).ssl, qint64(1));
            return;
        }
        QVERIFY(!db.isConnected());
        QVERIFY2(db.failureReason().contains(QStringLiteral("no password supplied")), qPrintable(db.failureReason()));
        LoginWindow window;
        QVERIFY(closedAtCreation(&window));
        QCOMPARE(services.texts(), QStringList{kConnectionFailed + QLatin1Char('\n') + db.failureReason()});
    }

    // A document registered with its scan at one workstation, over TLS, and the scan
    // opened at a second one, with a program folder and a cache of its own: the bytes
    // come from the server.
    void scanUploadedAtOneOpensAtAnother()
    {
        FakeServices services;
        session().UserName = QStringLiteral("admin");
        QTemporaryDir files;
        ProgramFolder first(ProgramFolder::NoDatabase), second(ProgramFolder::NoDatabase);
        first.writeSettings(PrivateServer::settingsSection(clerk()));
        second.writeSettings(PrivateServer::settingsSection(clerk()));
        const QByteArray scan = QByteArray("%PDF-1.4 ") + QByteArray(2 << 20, 'x');
        const QString source = placeFile(files.filePath(QStringLiteral("scan.pdf")), scan);
        QVERIFY(!source.isEmpty());

        Paths::setProgramFolder(first.path());
        RegisterLocation::use();
        QString number;
        {
            RegisterWindow w;
            QVERIFY(!closedAtCreation(&w));
            w.编辑框_来文单位->setText(QStringLiteral("省财政厅"));
            w.编辑框_来文字号->setText(QStringLiteral("财〔2026〕9号"));
            w.编辑框_来文标题->setPlainText(QStringLiteral("关于网络传输的通知"));
            w.编辑框_文件路径->setText(source);
            w.按钮_上传文件->click();
            w.按钮_保存->click();
            number = w.编辑框_登记号->text();
        }
        QCOMPARE(services.texts(), QStringList{QStringLiteral("上传成功，请保存所登记的信息！")});

        Paths::setProgramFolder(second.path());
        RegisterLocation::use();
        QTemporaryDir cache;
        EnvironmentVariable cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        Attachments::openForDocument(number);
        QCOMPARE(services.texts(), QStringList{QStringLiteral("上传成功，请保存所登记的信息！")});
        QCOMPARE(services.opened.size(), 1);
        QVERIFY2(services.opened[0].startsWith(cache.path()), qPrintable(services.opened[0]));
        QVERIFY(fileBytes(services.opened[0]) == scan);
    }
};

QTEST_MAIN(ServerTlsTest)
#include "tst_server_tls.moc"
