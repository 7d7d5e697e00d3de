// Eight workstations writing one register on a private server at once: every
// document gets its own 登记号, every hand-over its own 传阅序号, and a writer that
// fails says why.
#include "records/connection.h"
#include "records/recordset.h"
#include "tests/support/private_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The first and third of these totals multiply to 8 x 200 = 1600 documents and 1600 x 3 = 4800
// hand-overs. kHandOvers is not passed to the writers: it has to match the fixed loop of three in
// load_writer and the set of sequences checked at the end.
constexpr int kWriters = 8;
constexpr int kDocuments = 200;
constexpr int kHandOvers = 3;

// Copies the result out as text, row by row, so that it can be used after the recordset is closed.
// The count is read once and drives the loop; an empty result gives an empty list.
QList<QStringList> rows(Connection &db, const QString &sql, int columns)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    QList<QStringList> out;
    for (int n = rs.recordCount(); n > 0; --n, rs.moveNext()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << rs.text(c);
        out << row;
    }
    rs.close();
    return out;
}

} // namespace

class LoadTest : public QObject {
    Q_OBJECT
private slots:
    void eightWritersAtOnce();
};

// All writers are started before any is waited for. Besides creating the contention, this is
// necessary: writer p waits for the documents of p+1 and p+2, so writers run one after another
// would never get past that point.
void LoadTest::eightWritersAtOnce()
{
    // Declared before the processes and the connection, so it is destroyed after them. If a check
    // returns early, the QProcess destructors end the remaining writers while the server object
    // still exists.
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY2(server.createRegister(QStringLiteral("shared")), qPrintable(server.error()));
    const ServerSettings settings = server.settings(QStringLiteral("shared"));

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < kWriters; ++p) {
        auto process = std::make_unique<QProcess>();
        // The arguments follow load_writer's usage order; p counts from 0, because the writer
        // finds its neighbours modulo the number of writers.
        process->start(QStringLiteral(LOAD_WRITER),
                       {settings.host, settings.database, settings.user, QString::number(p), QString::number(kWriters),
                        QString::number(kDocuments)});
        QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));
        writers.push_back(std::move(process));
    }
    int numbersChanged = 0, sequencesChanged = 0;
    QStringList failures;
    for (int p = 0; p < kWriters; ++p) {
        QProcess &process = *writers[p];
        QVERIFY2(process.waitForFinished(110000), "a writer did not finish in time");
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        // Failures are collected so that one run reports every writer that failed. "(no text)" is
        // what load_writer prints when it has no reason to give, so it counts as no message.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            // A failure must come with the engine's words.
            QVERIFY2(!err.isEmpty() && !err.endsWith(QStringLiteral("(no text)")),
                     qPrintable(QStringLiteral("writer %1 failed without a message").arg(p)));
            failures << err;
            continue;
        }
        // These counters are only reported, not checked: a proposed number may be taken by another
        // writer before it is stored.
        numbersChanged += QRegularExpression(QStringLiteral("numbers-changed (\\d+)")).match(out).captured(1).toInt();
        sequencesChanged += QRegularExpression(QStringLiteral("sequences-changed (\\d+)")).match(out).captured(1).toInt();
    }
    const qint64 ms = clock.elapsed();
    qInfo("%d writers x %d documents x %d hand-overs: %.1f s; numbers taken meanwhile and replaced: %d; "
          "hand-over numbers taken meanwhile and replaced: %d",
          kWriters, kDocuments, kHandOvers, ms / 1000.0, numbersChanged, sequencesChanged);
    // Checked after the timing line, so that the figures are printed for a failed run too.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    Connection db;
    QVERIFY(db.connectRegister(settings));
    const auto documents = rows(db, QStringLiteral("select 登记号 from 收文登记表"), 1);
    QCOMPARE(documents.size(), kWriters * kDocuments);
    QSet<QString> numbers;
    // The year followed by five digits: in 2026, "202600001" passes.
    const QRegularExpression wellFormed(QStringLiteral("^%1\\d{5}$").arg(QDate::currentDate().year()));
    for (const QStringList &d : documents) {
        QVERIFY2(wellFormed.match(d[0]).hasMatch(), qPrintable(d[0]));
        numbers.insert(d[0]);
    }
    // A set drops duplicates, so the full size of 1600 proves that no two documents share a
    // number.
    QCOMPARE(numbers.size(), kWriters * kDocuments);

    const auto handOvers = rows(db, QStringLiteral("select 登记号,传阅序号 from 传阅登记表"), 2);
    QCOMPARE(handOvers.size(), kWriters * kDocuments * kHandOvers);
    QHash<QString, QSet<QString>> sequences;
    for (const QStringList &h : handOvers) {
        QVERIFY2(numbers.contains(h[0]), qPrintable(h[0]));
        QVERIFY2(!sequences[h[0]].contains(h[1]), qPrintable(h[0] + QLatin1Char('/') + h[1]));
        sequences[h[0]].insert(h[1]);
    }
    // The order in which the three writers arrived is open, but each document must end up with
    // exactly 1, 2 and 3, without gaps.
    const QSet<QString> oneToThree{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    for (auto it = sequences.constBegin(); it != sequences.constEnd(); ++it)
        QVERIFY2(it.value() == oneToThree, qPrintable(it.key()));
    // The keys were all found among the registered numbers, so an equal count means that no
    // document was left without hand-overs.
    QCOMPARE(sequences.size(), kWriters * kDocuments);
}

QTEST_GUILESS_MAIN(LoadTest)
#include "tst_load.moc"
