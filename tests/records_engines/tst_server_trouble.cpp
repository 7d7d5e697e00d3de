// What goes wrong between a workstation and the register's server: the server
// restarted or gone while a connection is open, a server that cannot be reached, a
// refused password, a database that holds no register, a role that may only read.
// Each gives the connection message (with the server's reason where the user can act
// on it), stores nothing half, and never shows the password.
#include "platform/window_parts.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"
#include "tests/support/private_server.h"
#include "tests/support/test_support.h"

#include <QtTest>

#include <thread>

namespace {

const QString kConnectionFailed = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
const QString kPassword = QStringLiteral("Sesame-Open-42");

QStringList numbers(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 登记号 from 收文登记表 ORDER BY 登记号"));
    QStringList out;
    for (int n = rs.recordCount(); n > 0; --n, rs.moveNext())
        out << rs.text(0);
    rs.close();
    return out;
}

bool insertNumber(Connection &db, const QString &number)
{
    return db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES (?)"), {number});
}

} // namespace

class ServerTroubleTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    int lost_ = 0;

private slots:
    void initTestCase()
    {
        QVERIFY2(server_.start(), qPrintable(server_.error()));
        Connection::setConnectionLostListener([this] { ++lost_; });
    }
    void cleanupTestCase() { Connection::setConnectionLostListener(nullptr); }

    // The server restarts in the middle of a transaction: the next statement finds the
    // connection gone and says so once; the open transaction is gone as a whole, and
    // no later statement of it runs on its own; what was committed is all there, and
    // the connection works again on the statement after.
    void restartDuringWork()
    {
        QVERIFY2(server_.createRegister(QStringLiteral("restarted")), qPrintable(server_.error()));
        Connection db;
        QVERIFY(db.connectRegister(server_.settings(QStringLiteral("restarted"))));
        for (const QString n : {"202600001", "202600002", "202600003"})
            QVERIFY(insertNumber(db, n));
        QVERIFY(db.begin());
        QVERIFY(insertNumber(db, QStringLiteral("202600004")));
        lost_ = 0;
        QVERIFY2(server_.stop() && server_.start(), qPrintable(server_.error()));

        QVERIFY(!insertNumber(db, QStringLiteral("202600005")));
        QCOMPARE(lost_, 1);
        QVERIFY(!insertNumber(db, QStringLiteral("202600006"))); // still inside the lost transaction
        QVERIFY2(db.lastError().contains(QStringLiteral("rolled back")), qPrintable(db.lastError()));
        QVERIFY(!db.commit());
        QCOMPARE(lost_, 1);

        const QStringList committed{"202600001", "202600002", "202600003"};
        QCOMPARE(numbers(db), committed);
        QVERIFY(insertNumber(db, QStringLiteral("202600007")));
        Connection other;
        QVERIFY(other.connectRegister(server_.settings(QStringLiteral("restarted"))));
        QCOMPARE(numbers(other), committed + QStringList{"202600007"});
    }

    // The server goes away inside a transaction and its caller rolls it back while the
    // server is still away: once the server is back, the connection's next work is
    // the caller's own again, not refused as part of the lost transaction.
    void rolledBackWhileTheServerIsAway()
    {
        QVERIFY2(server_.createRegister(QStringLiteral("away")), qPrintable(server_.error()));
        Connection db;
        QVERIFY(db.connectRegister(server_.settings(QStringLiteral("away"))));
        QVERIFY(db.begin());
        QVERIFY(insertNumber(db, QStringLiteral("202600001")));
        QVERIFY2(server_.stop(), qPrintable(server_.error()));
        QVERIFY(!insertNumber(db, QStringLiteral("202600002")));
        db.rollback();
        QVERIFY2(server_.start(), qPrintable(server_.error()));
        QVERIFY2(insertNumber(db, QStringLiteral("202600003")), qPrintable(db.lastError()));
        QCOMPARE(numbers(db), QStringList{QStringLiteral("202600003")});
    }

    // While the server is down every statement fails, but the user is told once; when
    // it is back the same connection works. Two connections finding one loss give one
    // message in the program, on its main thread, also when the first to find it is a
    // statement on another thread.
    void serverDownForAWhile()
    {
        QVERIFY2(server_.createRegister(QStringLiteral("down")), qPrintable(server_.error()));
        const ServerSettings settings = server_.settings(QStringLiteral("down"));
        Connection list, window;
        QVERIFY(list.connectRegister(settings) && window.connectRegister(settings));
        QVERIFY(insertNumber(window, QStringLiteral("202600001")));
        FakeServices services;
        WindowParts::watchForLostConnection();
        QVERIFY(server_.stop());
        QStringList readOnAnotherThread{QStringLiteral("not read")};
        std::thread([&] { readOnAnotherThread = numbers(list); }).join();
        QVERIFY(readOnAnotherThread.isEmpty());
        QVERIFY(numbers(list).isEmpty());
        QVERIFY(!insertNumber(window, QStringLiteral("202600002")));
        QVERIFY(!list.lastError().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(services.texts(), QStringList{kConnectionFailed});
        QVERIFY(server_.start());
        QCOMPARE(numbers(list), QStringList{"202600001"});
        QVERIFY(insertNumber(window, QStringLiteral("202600002")));
        QCOMPARE(numbers(list), (QStringList{"202600001", "202600002"}));
        QCoreApplication::processEvents();
        QCOMPARE(services.texts(), QStringList{kConnectionFailed});
        Connection::setConnectionLostListener([this] { ++lost_; });
    }

    void refusedConnections_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hostGone");
        QTest::addColumn<QString>("reason"); // words of the reason shown to the user
        QTest::newRow("server down") << "signin" << "" << kPassword << true << "No such file";
        QTest::newRow("wrong password") << "signin" << "clerk" << QStringLiteral("Not-") + kPassword << false
                                        << "password authentication failed";
        QTest::newRow("no password at all") << "signin" << "clerk" << "" << false << "password";
        QTest::newRow("no such database") << "nowhere" << "" << kPassword << false << "nowhere";
        QTest::newRow("database without the register") << "empty" << "" << kPassword << false << "收文登记表";
    }

    // At sign-in (any window's start goes the same way): the connection message, the
    // server's reason after it, the password nowhere, nothing written.
    void refusedConnections()
    {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, hostGone);
        QFETCH(QString, reason);
        static bool prepared = false;
        if (!prepared) {
            QVERIFY2(server_.createRegister(QStringLiteral("signin")) && server_.createDatabase(QStringLiteral("empty")) &&
                         server_.execute(QStringLiteral("signin"),
                                         QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD '%1' IN ROLE %2")
                                             .arg(kPassword, PrivateServer::passwordGroup())),
                     qPrintable(server_.error()));
            prepared = true;
        }
        ServerSettings s = server_.settings(database);
        if (!user.isEmpty())
            s.user = user;
        s.password = password;
        if (hostGone)
            s.host += QStringLiteral("/gone");
        RecordStore::setLocation([s] { return RecordStore::Location{QStringLiteral("/nowhere"), {}, {}, s}; });
        Connection db;
        QVERIFY(!RecordStore::connect(db));
        RecordStore::setLocation({});
        const QString shown = WindowParts::connectionFailedText(db);
        QVERIFY2(shown.startsWith(kConnectionFailed + QLatin1Char('\n')), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        for (const QString &text : {shown, db.lastError(), db.failureReason()}) {
            QVERIFY2(!text.contains(kPassword), qPrintable(text));
            QVERIFY(password.isEmpty() || !text.contains(password));
        }
        QVERIFY(!insertNumber(db, QStringLiteral("202600001")));
        Connection owner;
        QVERIFY(owner.connectRegister(server_.settings(QStringLiteral("signin"))));
        QVERIFY(numbers(owner).isEmpty());
        // The right password signs in.
        if (user == QLatin1String("clerk")) {
            s.password = kPassword;
            QVERIFY2(db.connectRegister(s), qPrintable(db.lastError()));
        }
    }

    // A role that may only read signs in and lists; a registration or a hand-over is
    // refused with the server's reason and stores nothing.
    void roleThatMayOnlyRead()
    {
        QVERIFY2(server_.createRegister(QStringLiteral("readonly")) &&
                     server_.execute(QStringLiteral("readonly"), QStringLiteral("CREATE ROLE reader LOGIN")) &&
                     server_.execute(QStringLiteral("readonly"),
                                     QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader")),
                 qPrintable(server_.error()));
        ServerSettings s = server_.settings(QStringLiteral("readonly"));
        s.user = QStringLiteral("reader");
        Connection db;
        QVERIFY2(db.connectRegister(s), qPrintable(db.lastError()));
        QVERIFY(numbers(db).isEmpty());
        QString number = QStringLiteral("202600001");
        Document readOnly;
        readOnly.set(QStringLiteral("来文标题"), QStringLiteral("只读"));
        const WriteResult doc = Documents::registerNew(db, number, 2026, readOnly);
        QCOMPARE(doc.outcome, WriteResult::Refused);
        QVERIFY2(doc.error.contains(QStringLiteral("permission denied")), qPrintable(doc.error));
        QCOMPARE(number, QStringLiteral("202600001"));
        const WriteResult hand = HandOvers::add(db, number, {"1", QDateTime::currentDateTime(), "甲", "", {}, ""});
        QCOMPARE(hand.outcome, WriteResult::Refused);
        Connection owner;
        QVERIFY(owner.connectRegister(server_.settings(QStringLiteral("readonly"))));
        QVERIFY(numbers(owner).isEmpty());
        QCOMPARE(HandOvers::count(owner, number), 0);
        // The connection is still fit for reading.
        QVERIFY(numbers(db).isEmpty());
        QVERIFY(db.lastError().contains(QStringLiteral("permission denied")) || db.lastError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ServerTroubleTest)
#include "tst_server_trouble.moc"
