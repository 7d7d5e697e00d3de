/*
 * Times work for the benchmarks, reduces repeated runs to a median and prepares the files a
 * restore needs. The engine and libpq timings take the same path, from running a statement to
 * turning every column of every row into a Qt value, so their seconds can be compared.
 */
#include "bench/bench_register.h"

#include "records/connection.h"
#include "records/engine.h"
#include "records/server_settings.h"
#include "tools/shipped_database.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // `times` must not be empty. An even count gives the upper of the two middle values: of 4
    // times, index 2, the third smallest.
    return times[times.size() / 2];
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double medianSeconds(const std::function<bool()> &work, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The first failure ends the series, and the times already taken are dropped.
        if (!work())
            return -1;
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return median(times);
}

bool makeRestoreFiles(const QString &source, const QString &target, const QString &password, int documents,
                      int perDocument)
{
    if (!ShippedDatabase::create(source, password) || !ShippedDatabase::create(target, password))
        return false;
    Connection db;
    return db.connect(source, password) && generateWithUnits(db, documents, perDocument);
}

// The engine alone: prepare, step every row, read every column.
double engineSeconds(Connection &db, const QString &accessSql, int *rows, QString *first)
{
    // The translation is an argument, so it is finished before the callee starts its clock and is
    // not in the seconds.
    return translatedSeconds(db, db.engine()->translate(accessSql), rows, first);
}

double translatedSeconds(Connection &db, const QString &sql, int *rows, QString *first)
{
    QElapsedTimer t;
    t.start();
    auto st = db.engine()->prepare(sql);
    int n = 0;
    // A statement that does not prepare leaves the row count at 0 and `first` untouched; the time
    // is returned all the same.
    if (st)
        for (; st->step(); ++n)
            for (int c = 0; c < st->columnCount(); ++c) {
                const QVariant v = st->value(c);
                if (first && n == 0 && c == 0)
                    *first = v.toString();
            }
    if (rows)
        *rows = n;
    return t.nsecsElapsed() / 1e9;
}

// The server alone: the statement as the engine sends it, through libpq.
double libpqSeconds(PGconn *conn, const QString &serverSql, int *rows, QString *first)
{
    QElapsedTimer t;
    t.start();
    // PQexec returns only once the whole result is in memory, so the loop below adds just the
    // conversion to QString.
    PGresult *r = PQexec(conn, serverSql.toUtf8().constData());
    int n = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (; n < PQntuples(r); ++n)
            for (int c = 0; c < PQnfields(r); ++c) {
                const QString v = QString::fromUtf8(PQgetvalue(r, n, c), PQgetlength(r, n, c));
                if (first && n == 0 && c == 0)
                    *first = v;
            }
    else
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(r));
    // The result belongs to this function and is freed on failure too, after its error message has
    // been printed.
    PQclear(r);
    if (rows)
        *rows = n;
    return t.nsecsElapsed() / 1e9;
}

PGconn *libpqConnection(const ServerSettings &s)
{
    // These named byte arrays keep the pointers in `values` valid until the connection call
    // returns.
    const QByteArray host = s.host.toUtf8(), db = s.database.toUtf8(), user = s.user.toUtf8();
    const char *keys[] = {"host", "dbname", "user", nullptr};
    const char *values[] = {host.constData(), db.constData(), user.constData(), nullptr};
    // The 0 makes libpq take dbname as a plain name, not as a connection string. The caller checks
    // the connection's status and closes it with PQfinish.
    return PQconnectdbParams(keys, values, 0);
}
