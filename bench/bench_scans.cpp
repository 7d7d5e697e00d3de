// Scans kept on a PostgreSQL server (a private one started for the run, as the tests
// start it): the upload of a file into the register and its opening through the
// user's cache (cold: read from the server; warm: only checked), against libpq's own
// COPY of the same bytes in the same 1 MB pieces, in and out; with how far the
// program's resident memory rose at the peak of each.
//
//   build/bench/bench_scans [MB ...]        (50 and 200 unless told otherwise)
#include "bench/bench_memory.h"
#include "records/connection.h"
#include "records/scan_store.h"
#include "register/scan_cache.h"
#include "session/session.h"
#include "tests/support/private_server.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

#include <libpq-fe.h>

namespace {

// Must stay a multiple of 4: writeFile fills a piece as 262,144 numbers of 4 bytes, which is
// exactly 1,048,576 bytes. main also checks the size of the opened file against it.
constexpr int kPiece = 1 << 20;

// The fixed seed makes the same bytes for the same size in every run, so figures from two runs
// compare like with like. A short write counts as a failure, not only a failed open.
bool writeFile(const QString &path, int megabytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece(kPiece, Qt::Uninitialized);
    QRandomGenerator random(7); // incompressible, as a scan is
    for (int m = 0; m < megabytes; ++m) {
        random.fillRange(reinterpret_cast<quint32 *>(piece.data()), kPiece / 4);
        if (f.write(piece) != piece.size())
            return false;
    }
    return true;
}

// Gives null unless the connection is ready for use. The caller owns the result and closes it with
// PQfinish. Settings not named in the string, such as the port, are left to libpq's defaults.
PGconn *connectTo(const ServerSettings &s)
{
    const QByteArray info = "host='" + s.host.toUtf8() + "' dbname='" + s.database.toUtf8() + "' user='" + s.user.toUtf8() + "'";
    PGconn *c = PQconnectdb(info.constData());
    return PQstatus(c) == CONNECTION_OK ? c : nullptr;
}

bool exec(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    // The two COPY states count as success because PQexec returns as soon as the server is ready
    // to move data; copyIn and copyOut then do the transfer on the same connection.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK ||
                    PQresultStatus(r) == PGRES_COPY_IN || PQresultStatus(r) == PGRES_COPY_OUT;
    if (!ok)
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
    PQclear(r);
    return ok;
}

// COPY ... FROM STDIN in binary form, one row (piece number, bytes) per megabyte.
bool copyIn(PGconn *c, const QString &path)
{
    QFile f(path);
    // The table is emptied first because n starts at 0 in each call and is the primary key: rows
    // left from an earlier size would collide.
    if (!f.open(QIODevice::ReadOnly) || !exec(c, "TRUNCATE bench_pieces") ||
        !exec(c, "COPY bench_pieces (n, b) FROM STDIN (FORMAT binary)"))
        return false;
    // The length is given because the signature ends in a zero byte, which would be lost if the
    // literal were read as a C string. With the 8 bytes below, the header is 19 bytes long, the
    // number copyOut skips.
    QByteArray header("PGCOPY\n\377\r\n\0", 11);
    header.append(8, '\0'); // flags and header extension length
    bool ok = PQputCopyData(c, header.constData(), header.size()) == 1;
    for (qint32 n = 0; ok && !f.atEnd(); ++n) {
        const QByteArray piece = f.read(kPiece);
        QByteArray row(2 + 4 + 4 + 4 + 4, Qt::Uninitialized);
        // Binary COPY wants big-endian numbers. The 14 bytes sent are the field count 2 at 0, the
        // length 4 of n at 2, n itself at 6 and the length of b at 10; the piece follows in a call
        // of its own, which spares a copy into the row.
        qToBigEndian<qint16>(2, row.data());
        qToBigEndian<qint32>(4, row.data() + 2);
        qToBigEndian<qint32>(n, row.data() + 6);
        qToBigEndian<qint32>(piece.size(), row.data() + 10);
        ok = PQputCopyData(c, row.constData(), 14) == 1 && PQputCopyData(c, piece.constData(), piece.size()) == 1;
    }
    // A field count of -1 in place of a row's count ends the binary data.
    const char trailer[2] = {'\377', '\377'};
    ok = ok && PQputCopyData(c, trailer, 2) == 1 && PQputCopyEnd(c, nullptr) == 1;
    // Queued data may still be refused by the server, so only this result tells whether the rows
    // were stored.
    PGresult *r = PQgetResult(c);
    ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    // A null result is libpq's sign that the command is finished.
    while ((r = PQgetResult(c)))
        PQclear(r);
    return ok;
}

// COPY ... TO STDOUT of the same rows, their bytes written to a file.
bool copyOut(PGconn *c, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !exec(c, "COPY (SELECT b FROM bench_pieces ORDER BY n) TO STDOUT (FORMAT binary)"))
        return false;
    char *buffer = nullptr;
    int n = 0;
    bool first = true;
    // With 0 as the last argument the call waits for a whole row, in a buffer that libpq allocates
    // and the loop must free. Both the end (-1) and an error (-2) leave the loop; the status read
    // afterwards tells them apart.
    while ((n = PQgetCopyData(c, &buffer, 0)) > 0) {
        // A row: field count, length, bytes; the first row follows the 19-byte header.
        const int skip = (first ? 19 : 0) + 6;
        first = false;
        // A full first row is 19 + 6 + 1,048,576 bytes, of which 25 are skipped. The end marker is
        // only 2 bytes, so it is never written to the file.
        if (n > skip)
            f.write(buffer + skip, n - skip);
        PQfreemem(buffer);
    }
    PGresult *r = PQgetResult(c);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

// A baseline of 0 leaves the ratio out. Otherwise 0.6 s against a baseline of 0.4 s prints as
// 1.50x.
void line(const char *what, const Measure &m, double baseline)
{
    if (baseline > 0)
        std::printf("  %-34s %7.3f s  %5.2fx COPY   memory +%.1f MB\n", what, m.seconds, m.seconds / baseline, m.growthMb);
    else
        std::printf("  %-34s %7.3f s                memory +%.1f MB\n", what, m.seconds, m.growthMb);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {50, 200};
    QTemporaryDir dir;
    // Set before the first scan is opened, so that the cache lies in the temporary directory and
    // is removed with it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    FakeServices services;
    session().UserName = QStringLiteral("admin");
    PrivateServer server;
    if (!server.start() || !server.createRegister(QStringLiteral("bench"))) {
        std::fprintf(stderr, "no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const ServerSettings settings = server.settings(QStringLiteral("bench"));
    Connection db;
    PGconn *plain = connectTo(settings);
    // EXTERNAL storage keeps the server from trying to compress the pieces, work that would gain
    // nothing on random bytes and would slow the COPY baseline.
    if (!db.connectRegister(settings) || !plain ||
        !exec(plain, "CREATE TABLE bench_pieces (n integer PRIMARY KEY, b bytea NOT NULL)") ||
        !exec(plain, "ALTER TABLE bench_pieces ALTER COLUMN b SET STORAGE EXTERNAL")) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    records::ScanStore &store = *db.scans();
    for (const int mb : sizes) {
        const QString source = dir.filePath(QStringLiteral("scan-%1.pdf").arg(mb));
        if (!writeFile(source, mb))
            return 1;
        // The size padded to five digits gives each size a name of its own: 50 becomes
        // 202600050-scan.pdf.
        const QString stored = QStringLiteral("\\file\\2026%1-scan.pdf").arg(mb, 5, 10, QLatin1Char('0'));
        bool ok = true;
        // The call stands before "&& ok" in these lambdas, so it runs even after an earlier
        // failure, and one failure is kept to the end.
        const Measure copyInto = measure([&] { ok = copyIn(plain, source) && ok; });
        // Needs the rows that copyIn has just stored.
        const Measure copyFrom = measure([&] { ok = copyOut(plain, dir.filePath(QStringLiteral("copied"))) && ok; });
        const Measure upload = measure([&] { ok = ScanCache::upload(store, source, stored) && ok; });
        const Measure cold = measure([&] { ok = ScanCache::open(store, stored) == ScanCache::Opened::Yes && ok; });
        // The same call as the cold one; only the order makes this the warm run.
        const Measure warm = measure([&] { ok = ScanCache::open(store, stored) == ScanCache::Opened::Yes && ok; });
        // Goes to the store directly, past ScanCache, with a callback that keeps nothing, so no
        // file is written in this figure.
        const Measure bare = measure([&] {
            ok = store.read(stored, nullptr, [](const QByteArray &) { return true; }) == records::ScanStore::Found::Yes && ok;
        });
        QFile opened(services.opened.value(0));
        // The cast keeps the product from overflowing an int, which 2048 MB would do. If nothing
        // was opened, value(0) is an empty name and the size does not match.
        if (!ok || opened.size() != qint64(mb) * kPiece || !services.messages.isEmpty()) {
            std::fprintf(stderr, "a run failed: %s\n", qPrintable(store.lastError()));
            return 1;
        }
        // Without this, value(0) would still name the previous size's file in the next round.
        services.opened.clear();
        exec(plain, "TRUNCATE bench_pieces");
        std::printf("%d MB:\n", mb);
        // Writes are compared with COPY in and reads with COPY out. The warm run has no COPY
        // counterpart, so it gets no ratio.
        line("COPY FROM STDIN (libpq alone)", copyInto, 0);
        line("upload into the register", upload, copyInto.seconds);
        line("COPY TO STDOUT into a file", copyFrom, 0);
        line("open, read from the server", cold, copyFrom.seconds);
        line("open again, cache only checked", warm, 0);
        line("the pieces alone, read and dropped", bare, copyFrom.seconds);
    }
    // Closed by hand while the server still runs; db, declared after server, is also destroyed
    // before it.
    PQfinish(plain);
    return 0;
}
