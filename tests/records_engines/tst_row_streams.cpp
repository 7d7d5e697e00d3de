// Rows read forward on a register on a server, which comes from the server a batch at
// a time: every row once and in order across the batches, with the column kinds a
// window of the same statement reports, while the connection runs other statements
// between the rows; a stream let go, read to its end, or left on a connection that
// closed under it leaves nothing behind on the server and fails no later statement.
#include "records/ado_types.h"
#include "records/connection.h"
#include "records/recordset.h"
#include "records/row_stream.h"
#include "tests/support/private_server.h"

#include <QtTest>

namespace {

const QString kNumbers = QStringLiteral("select 登记号,来文时间,来文份数 from 收文登记表 ORDER BY 登记号");

QString number(int i) { return QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')); }

// Every number the stream gives from its current row on.
QStringList readToEnd(RowStream &rows)
{
    QStringList read;
    for (; !rows.atEnd(); rows.moveNext())
        read << rows.value(0).toString();
    return read;
}

QStringList numbersUpTo(int n)
{
    QStringList all;
    for (int i = 1; i <= n; ++i)
        all << number(i);
    return all;
}

int serverCursors(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select count(*) from pg_cursors where is_holdable"));
    return rs.recordCount() > 0 ? int(rs.bigInteger(0)) : -1;
}

} // namespace

class RowStreamsTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    int made_ = 0;

    // A new register on the server with documents N00001 to N<n>, `db` connected to it.
    bool registerOf(int n, Connection &db)
    {
        const QString name = QStringLiteral("streams%1").arg(++made_);
        return server_.createRegister(name) && db.connectServer(server_.settings(name)) &&
               db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号, 来文时间, 来文份数) SELECT "
                                               "'N'||lpad(i::text, 5, '0'), '2024-03-07 00:00:00', i FROM "
                                               "generate_series(1, %1) AS i")
                                    .arg(n));
    }

private slots:
    void initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

    void everyRowOnceInOrder_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("from");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("one batch exactly") << 1000 << 0;
        QTest::newRow("two batches and one row") << 2001 << 0;
        QTest::newRow("from a row in the second batch") << 2001 << 1500;
        QTest::newRow("from past the end") << 5 << 9;
    }
    void everyRowOnceInOrder()
    {
        QFETCH(int, documents);
        QFETCH(int, from);
        Connection db;
        QVERIFY2(registerOf(documents, db), qPrintable(server_.error() + db.lastError()));
        RowStream rows(&db);
        QVERIFY(rows.openFrom(kNumbers, from));
        QCOMPARE(rows.fieldCount(), 3);
        const QStringList read = readToEnd(rows);
        QCOMPARE(read, numbersUpTo(documents).mid(from));
        // The column kinds are those of a window of the same statement.
        RowStream window(&db);
        QVERIFY(window.openWindow(kNumbers, 0, 1));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rows.fieldType(i), window.fieldType(i));
        QCOMPARE(window.fieldType(1), int(AdoType::Date));
        QCOMPARE(serverCursors(db), 0);
    }

    // A list report counts its rows with its first rows open; an export lets the
    // windows read and write while it reads.
    void statementsBesideAnOpenStream()
    {
        Connection db;
        QVERIFY(registerOf(2500, db));
        RowStream rows(&db);
        QVERIFY(rows.open(kNumbers));
        QStringList read;
        for (int i = 0; i < 1200; ++i, rows.moveNext())
            read << rows.value(0).toString();
        QCOMPARE(RowStream::count(&db, kNumbers), 2500);
        QVERIFY(db.begin());
        QVERIFY(db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES ('N00000')")));
        QVERIFY(db.rollback());
        QVERIFY(db.begin());
        QVERIFY(db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES ('N99999')")));
        QVERIFY(db.commit());
        read << readToEnd(rows);
        QCOMPARE(read, numbersUpTo(2500));

        // Opened inside a transaction, the rows outlive its end all the same.
        QVERIFY(db.begin());
        RowStream inside(&db);
        QVERIFY(inside.open(kNumbers));
        QVERIFY(db.rollback());
        QCOMPARE(readToEnd(inside), numbersUpTo(2500) << QStringLiteral("N99999"));
    }

    void streamLetGoOrConnectionGone()
    {
        Connection db;
        QVERIFY(registerOf(1500, db));
        {
            RowStream rows(&db);
            QVERIFY(rows.open(kNumbers));
            rows.moveNext();
            QCOMPARE(serverCursors(db), 1);
            rows.close();
            QCOMPARE(serverCursors(db), 0);
            QVERIFY(rows.open(kNumbers));
        } // let go unread
        QCOMPARE(serverCursors(db), 0);

        // A transaction that failed meanwhile keeps the rows it cannot close from
        // failing anything after its end.
        {
            RowStream rows(&db);
            QVERIFY(rows.open(kNumbers));
            QVERIFY(db.begin());
            QVERIFY(!db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES ('N00001')")));
        }
        QVERIFY(db.rollback());
        QCOMPARE(RowStream::count(&db, kNumbers), 1500);

        // The connection closed, or made anew, under a stream: the stream just ends.
        RowStream closed(&db);
        QVERIFY(closed.open(kNumbers));
        db.close();
        for (int i = 0; i < 1500 && !closed.atEnd(); ++i)
            closed.moveNext();
        QVERIFY(closed.atEnd());
        QVERIFY(db.connectServer(server_.settings(QStringLiteral("streams%1").arg(made_))));
        RowStream replaced(&db);
        QVERIFY(replaced.open(kNumbers));
        QVERIFY(db.connectServer(server_.settings(QStringLiteral("streams%1").arg(made_))));
        for (int i = 0; i < 1500 && !replaced.atEnd(); ++i)
            replaced.moveNext();
        QVERIFY(replaced.atEnd());
        QCOMPARE(serverCursors(db), 0);
    }
};

QTEST_GUILESS_MAIN(RowStreamsTest)
#include "tst_row_streams.moc"
