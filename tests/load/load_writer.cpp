// One clerk's workstation in the load test: registers documents and adds hand-overs
// through the same table modules the windows use, against a register on a server.
//
//   load_writer SOCKET_FOLDER DATABASE USER WRITER WRITERS DOCUMENTS
//
// Writer p registers DOCUMENTS documents (来文字号 "P<p>-<i>"), waits until the
// writers p+1 and p+2 have registered theirs, then adds one hand-over to document i
// of p, p+1 and p+2 in turn: every document receives three hand-overs from three
// writers at about the same moment. Prints "numbers-changed N" and
// "sequences-changed M" on success; every failure is printed with the engine's text
// and ends the program with code 1.
#include "records/connection.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

namespace {

[[noreturn]] void fail(const QString &what, const QString &why)
{
    std::fprintf(stderr, "load_writer: %s: %s\n", qPrintable(what), qPrintable(why.isEmpty() ? QStringLiteral("(no text)") : why));
    std::exit(1);
}

QString reference(int writer, int index) { return QStringLiteral("P%1-%2").arg(writer).arg(index); }

// The 登记号 of every document of `writer`, by index; incomplete until all are stored.
QStringList numbersOf(Connection &db, int writer, int documents)
{
    QStringList numbers(documents);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 登记号,来文字号 from 收文登记表 where 来文字号 like ") +
            SqlText::quoted(QStringLiteral("P%1-%").arg(writer)));
    int found = 0;
    for (int n = rs.recordCount(); n > 0; --n, rs.moveNext()) {
        const QString ref = rs.text("来文字号");
        const int index = ref.section(QLatin1Char('-'), 1).toInt();
        if (ref.section(QLatin1Char('-'), 0, 0) == QStringLiteral("P%1").arg(writer) && index >= 0 && index < documents &&
            numbers[index].isEmpty()) {
            numbers[index] = rs.text("登记号");
            ++found;
        }
    }
    rs.close();
    return found == documents ? numbers : QStringList();
}

QStringList waitForNumbersOf(Connection &db, int writer, int documents)
{
    for (int tries = 0; tries < 1200; ++tries) {
        const QStringList numbers = numbersOf(db, writer, documents);
        if (!numbers.isEmpty())
            return numbers;
        QThread::msleep(50);
    }
    fail(QStringLiteral("the documents of writer %1 never appeared").arg(writer), db.lastError());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        fail(QStringLiteral("usage"), QStringLiteral("SOCKET_FOLDER DATABASE USER WRITER WRITERS DOCUMENTS"));
    ServerSettings server;
    server.host = args[1];
    server.database = args[2];
    server.user = args[3];
    const int writer = args[4].toInt(), writers = args[5].toInt(), documents = args[6].toInt();

    Connection db;
    if (!db.connectRegister(server))
        fail(QStringLiteral("connect"), db.lastError());
    const int year = QDate::currentDate().year();
    int numbersChanged = 0, sequencesChanged = 0;

    for (int i = 0; i < documents; ++i) {
        const QString proposed = Documents::nextNumber(db, year);
        QString number = proposed;
        Document document;
        document.set(QStringLiteral("来文单位"), QStringLiteral("负载测试单位"));
        document.set(QStringLiteral("来文字号"), reference(writer, i));
        document.set(QStringLiteral("来文标题"), QStringLiteral("第%1号写入者的第%2份文件").arg(writer).arg(i));
        const WriteResult w = Documents::registerNew(db, number, year, document);
        if (!w)
            fail(QStringLiteral("registering %1").arg(reference(writer, i)), w.error);
        numbersChanged += number != proposed;
    }

    QList<QStringList> targets;
    for (int k = 0; k < 3; ++k)
        targets << waitForNumbersOf(db, (writer + k) % writers, documents);
    for (int i = 0; i < documents; ++i)
        for (int k = 0; k < 3; ++k) {
            const QString &document = targets[k][i];
            const QString proposed = HandOvers::nextSequence(db, document);
            QString stored;
            const QDateTime now = QDateTime::currentDateTime();
            const WriteResult w = HandOvers::add(
                db, document, {proposed, now, QStringLiteral("阅文人%1").arg(writer), QStringLiteral("已阅"), {}, {}}, &stored);
            if (!w)
                fail(QStringLiteral("hand-over to %1").arg(document), w.error);
            sequencesChanged += stored != proposed;
        }
    std::printf("numbers-changed %d\nsequences-changed %d\n", numbersChanged, sequencesChanged);
    return 0;
}
