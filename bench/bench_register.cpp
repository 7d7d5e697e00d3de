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
    return times[times.size() / 2];
}

double medianSeconds(const std::function<bool()> &work, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (!work())
            return -1;
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return median(times);
}

bool generate(Connection &db, int documents, int perDocument)
{
    records::Engine *e = db.engine();
    const QString docs = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,发文时间,来文单位,来文字号,来源途径,来文份数,来文页数,秘级,缓急程度,"
        "来文标题,来文摘要,处理状态,存档时间,存档编号,存档位置,存档人) "
        "SELECT printf('%09d', 200000000+i), 'admin', printf('20%02d-%02d-%02d 00:00:00', 16+i%10, 1+i%12, 1+i%28), "
        "printf('20%02d-%02d-%02d 00:00:00', 16+i%10, 1+i%12, 1+i%28), '来文单位'||(i%500), '字'||i||'号', '机要送达', "
        "1+i%3, 1+i%20, '明电', '平急', CASE WHEN i%3=0 THEN '关于第'||i||'号工作的通知' ELSE '来文标题'||i END, '摘要'||i, "
        "CASE i%5 WHEN 0 THEN '新登记' WHEN 1 THEN '已签拟办' WHEN 2 THEN '传阅中' WHEN 3 THEN '传阅结束' ELSE '已存档' END, "
        "'2026-06-01 00:00:00', '档'||i, '一号柜', 'admin' FROM n").arg(documents);
    const QString handOvers = QStringLiteral(
        "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM k WHERE j<%1) "
        "INSERT INTO 传阅登记表 (登记号,传阅序号,传阅时间,阅文人员,返回时间) "
        "SELECT d.登记号, j, printf('2026-03-%02d 09:%02d:00', 1+j%28, j%60), '读者'||j, '0100-01-01 00:00:00' "
        "FROM 收文登记表 AS d, k").arg(perDocument);
    return db.begin() && e->run(docs) && e->run(handOvers) && db.commit();
}

bool generateWithUnits(Connection &db, int documents, int perDocument)
{
    const QString units = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
        "INSERT INTO 来文单位信息表 (单位名称) SELECT '来文单位'||i FROM n");
    return generate(db, documents, perDocument) && db.engine()->run(units);
}

bool generateOnServer(Connection &db, int documents, int perDocument)
{
    records::Engine *e = db.engine();
    const QString two = QStringLiteral("lpad((%1)::text, 2, '0')");
    const QString day = QStringLiteral("'20'||%1||'-'||%2||'-'||%3||' 00:00:00'")
                            .arg(two.arg(QStringLiteral("16+i%10")), two.arg(QStringLiteral("1+i%12")),
                                 two.arg(QStringLiteral("1+i%28")));
    const QString docs = QStringLiteral(
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,发文时间,来文单位,来文字号,来源途径,来文份数,来文页数,秘级,缓急程度,"
        "来文标题,来文摘要,处理状态,存档时间,存档编号,存档位置,存档人) "
        "SELECT (200000000+i)::text, 'admin', %2, %2, '来文单位'||(i%500), '字'||i||'号', '机要送达', "
        "1+i%3, 1+i%20, '明电', '平急', CASE WHEN i%3=0 THEN '关于第'||i||'号工作的通知' ELSE '来文标题'||i END, '摘要'||i, "
        "CASE i%5 WHEN 0 THEN '新登记' WHEN 1 THEN '已签拟办' WHEN 2 THEN '传阅中' WHEN 3 THEN '传阅结束' ELSE '已存档' END, "
        "'2026-06-01 00:00:00', '档'||i, '一号柜', 'admin' FROM generate_series(1, %1) AS i ORDER BY i")
                             .arg(documents)
                             .arg(day);
    const QString handOvers = QStringLiteral(
        "INSERT INTO 传阅登记表 (登记号,传阅序号,传阅时间,阅文人员,返回时间) "
        "SELECT d.登记号, j::text, '2026-03-'||%2||' 09:'||%3||':00', '读者'||j, '0100-01-01 00:00:00' "
        "FROM 收文登记表 AS d CROSS JOIN generate_series(1, %1) AS j ORDER BY d.rowid, j")
                                  .arg(perDocument)
                                  .arg(two.arg(QStringLiteral("1+j%28")), two.arg(QStringLiteral("j%60")));
    // A server keeps statistics of its tables up to date by itself; a register made in
    // one go gets them at once.
    return db.begin() && e->run(docs) && e->run(handOvers) && db.commit() &&
           e->run(QStringLiteral("ANALYZE 收文登记表")) && e->run(QStringLiteral("ANALYZE 传阅登记表"));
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
double engineSeconds(Connection &db, const QString &accessSql, int *rows)
{
    QElapsedTimer t;
    t.start();
    auto st = db.engine()->prepare(db.engine()->translate(accessSql));
    int n = 0;
    if (st)
        for (; st->step(); ++n)
            for (int c = 0; c < st->columnCount(); ++c)
                (void)st->value(c);
    if (rows)
        *rows = n;
    return t.nsecsElapsed() / 1e9;
}

// The server alone: the statement as the engine sends it, through libpq.
double libpqSeconds(PGconn *conn, const QString &serverSql, int *rows)
{
    QElapsedTimer t;
    t.start();
    PGresult *r = PQexec(conn, serverSql.toUtf8().constData());
    int n = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (; n < PQntuples(r); ++n)
            for (int c = 0; c < PQnfields(r); ++c)
                (void)QString::fromUtf8(PQgetvalue(r, n, c), PQgetlength(r, n, c));
    else
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    if (rows)
        *rows = n;
    return t.nsecsElapsed() / 1e9;
}

PGconn *libpqConnection(const ServerSettings &s)
{
    const QByteArray host = s.host.toUtf8(), db = s.database.toUtf8(), user = s.user.toUtf8();
    const char *keys[] = {"host", "dbname", "user", nullptr};
    const char *values[] = {host.constData(), db.constData(), user.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}
