// Two clerks writing one register at the same moment, on the embedded file and on a
// server: a 登记号 or a 传阅序号 another clerk stored since it was proposed gives way
// to the next free one, and nothing is stored twice.
#include "records/connection.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"
#include "tests/support/private_server.h"
#include "tests/support/register_fixture.h"
#include "tools/shipped_database.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList column(Connection &db, const QString &sql)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    QStringList out;
    for (int n = rs.recordCount(); n > 0; --n, rs.moveNext())
        out << rs.text(0);
    rs.close();
    return out;
}

// The value of `name` in the rows of `number`, joined by "|".
QString valueOf(Connection &db, const QString &name, const QString &number)
{
    return column(db, QStringLiteral("select ") + name + QStringLiteral(" from 收文登记表 where 登记号=") +
                          SqlText::quoted(number))
        .join('|');
}

QString referenceOf(Connection &db, const QString &number) { return valueOf(db, QStringLiteral("来文字号"), number); }

Document withReference(const QString &reference)
{
    Document d;
    d.set(QStringLiteral("来文字号"), reference);
    return d;
}

const int kYear = 2026;

} // namespace

class SeveralWritersTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    QTemporaryDir files_;
    int made_ = 0;

    // A new register on `engine` and two clerks' connections to it.
    bool fresh(const QString &engine, Connection &a, Connection &b)
    {
        const QString name = QStringLiteral("register%1").arg(++made_);
        if (engine == QLatin1String("server")) {
            const ServerSettings s = server_.settings(name);
            return server_.createRegister(name) && a.connectRegister(s) && b.connectRegister(s);
        }
        const QString file = files_.filePath(name + QStringLiteral(".mdb"));
        return ShippedDatabase::create(file, QStringLiteral("pw")) && a.connect(file, QStringLiteral("pw")) &&
               b.connect(file, QStringLiteral("pw"));
    }

    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("embedded") << QStringLiteral("embedded");
        QTest::newRow("server") << QStringLiteral("server");
    }

private slots:
    void initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

    void numberTakenMeanwhile_data() { engines(); }
    // Both clerks opened the form on the same next number; the second save takes the
    // next free one, writes its fields under it, and says which.
    void numberTakenMeanwhile()
    {
        QFETCH(QString, engine);
        Connection a, b;
        QVERIFY2(fresh(engine, a, b), qPrintable(server_.error()));
        addDocument(a, {"202600007", "新登记"});
        QString first = Documents::nextNumber(a, kYear), second = Documents::nextNumber(b, kYear);
        QCOMPARE(first, QStringLiteral("202600008"));
        QCOMPARE(second, first);
        // The stored path is asked for under the number the row is finally stored with.
        const auto pathFor = [](const QString &ref) { return [ref](const QString &number) { return ref + number; }; };
        QVERIFY(Documents::registerNew(a, first, kYear, withReference("甲"), pathFor("甲")).isStored());
        QCOMPARE(first, QStringLiteral("202600008"));
        QVERIFY(Documents::registerNew(b, second, kYear, withReference("乙"), pathFor("乙")).isStored());
        QCOMPARE(second, QStringLiteral("202600009"));
        QCOMPARE(referenceOf(a, "202600008"), QStringLiteral("甲"));
        QCOMPARE(referenceOf(a, "202600009"), QStringLiteral("乙"));
        QCOMPARE(valueOf(a, QStringLiteral("存放路径"), "202600008"), QStringLiteral("甲202600008"));
        QCOMPARE(valueOf(a, QStringLiteral("存放路径"), "202600009"), QStringLiteral("乙202600009"));
        QCOMPARE(column(a, "select 登记号 from 收文登记表").size(), 3);
    }

    // On the server a writer that does not take its turn (an older workstation, a
    // hand-made statement) can store the number between the check and the insert: the
    // unique index refuses the insert, which spoils the transaction, and the save is
    // retried after the rollback with the next free number.
    void numberTakenBetweenCheckAndInsert()
    {
        Connection a, b;
        QVERIFY2(fresh(QStringLiteral("server"), a, b), qPrintable(server_.error()));
        QString number = QStringLiteral("202600001");
        int calls = 0;
        bool intruderStored = false;
        const WriteResult w = Documents::registerNew(a, number, kYear, withReference("本机"), [&](const QString &n) {
            if (++calls == 1)
                intruderStored = Documents::insert(b, n, withReference("外来")).isStored();
            return QString();
        });
        QVERIFY(intruderStored);
        QVERIFY2(w.isStored(), qPrintable(w.error));
        QCOMPARE(calls, 2);
        QCOMPARE(number, QStringLiteral("202600002"));
        QCOMPARE(referenceOf(b, "202600001"), QStringLiteral("外来"));
        QCOMPARE(referenceOf(b, "202600002"), QStringLiteral("本机"));
        QCOMPARE(column(b, "select 登记号 from 收文登记表").size(), 2);
    }

    void handOverNumbers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("stored"); // in the order they were added
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("expected");
        for (const QString engine : {"embedded", "server"}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(engine + ": " + name)) << engine;
            };
            row("first") << QStringList{} << "1" << "1";
            row("taken meanwhile") << QStringList{"1"} << "1" << "2";
            row("free number kept") << QStringList{"1", "3"} << "2" << "2";
            row("moved register with a number twice") << QStringList{"1", "1"} << "1" << "2";
            row("next after the last added is taken too") << QStringList{"2", "1"} << "2" << "3";
            row("leading number of the last added") << QStringList{"1", "2", "3a"} << "3a" << "4";
        }
    }

    // A 传阅序号 the document holds already is never stored again; rows a moved
    // register holds twice stay as they are.
    void handOverNumbers()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, stored);
        QFETCH(QString, proposed);
        QFETCH(QString, expected);
        Connection a, b;
        QVERIFY2(fresh(engine, a, b), qPrintable(server_.error()));
        const QString doc = QStringLiteral("202600001");
        addDocument(a, {doc, "传阅中"});
        for (const QString &s : stored)
            addHandOver(b, {doc, s, "2026-03-01 10:00", "先到"});
        QString got;
        const QDateTime at(QDate(2026, 3, 5), QTime(9, 30));
        const WriteResult w = HandOvers::add(a, doc, {proposed, at, "后到", "阅", {}, ""}, &got);
        QVERIFY2(w.isStored(), qPrintable(w.error));
        QCOMPARE(got, expected);
        QStringList all = column(b, "select 传阅序号 from 传阅登记表 where 登记号='202600001'");
        QStringList want = stored;
        want << expected;
        all.sort();
        want.sort();
        QCOMPARE(all, want);
        QCOMPARE(HandOvers::one(b, doc, expected).reader, QStringLiteral("后到"));
    }
};

QTEST_GUILESS_MAIN(SeveralWritersTest)
#include "tst_several_writers.moc"
