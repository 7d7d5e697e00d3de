// How long a restore of a large register takes, against the engine copying the same
// rows on its own (INSERT ... SELECT from the attached source inside one transaction,
// after emptying the five tables). Also prints the part of the restore spent checking
// the source before anything changes.
//
//   build/bench/bench_restore [documents] [hand-overs per document]
#include "platform/paths.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/restore.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 3;

// The register of bench_lists: documents in every state, `perDocument` hand-overs each.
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
    const QString units = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
        "INSERT INTO 来文单位信息表 (单位名称) SELECT '来文单位'||i FROM n");
    return db.begin() && e->run(docs) && e->run(handOvers) && e->run(units) && db.commit();
}

// The engine's own copy of the same rows: one transaction, every table emptied and
// filled with INSERT ... SELECT * from the attached source.
double engineCopySeconds(const QString &source, const QString &target)
{
    Connection db;
    db.connect(target, Settings::databasePassword());
    records::Engine *e = db.engine();
    QElapsedTimer t;
    t.start();
    bool ok = e->run(QStringLiteral("ATTACH DATABASE ? AS src KEY ?"), {source, Settings::databasePassword()}) && db.begin();
    for (const QString &table : Restore::tableOrder())
        ok = ok && e->run(QStringLiteral("DELETE FROM main.\"%1\"").arg(table));
    for (const QString &table : Restore::tableOrder())
        ok = ok && e->run(QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\"").arg(table));
    ok = ok && db.commit();
    const double s = t.nsecsElapsed() / 1e9;
    e->run(QStringLiteral("DETACH DATABASE src"));
    if (!ok)
        std::fprintf(stderr, "the engine's copy failed\n");
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perDocument = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const QString password = Settings::databasePassword();
    if (!ShippedDatabase::create(source, password) || !ShippedDatabase::create(target, password))
        return 1;
    {
        Connection db;
        if (!db.connect(source, password) || !generate(db, documents, perDocument))
            return 1;
    }
    std::printf("register: %d documents, %d hand-overs\n", documents, documents * perDocument);

    std::vector<double> restore, engine, check;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const Restore::Outcome o = Restore::run(source, target, password);
        restore.push_back(t.nsecsElapsed() / 1e9);
        if (o.status != Restore::Status::Done) {
            std::fprintf(stderr, "restore failed (%d)\n", int(o.status));
            return 1;
        }
        t.restart();
        Restore::checkSource(source, target, password);
        check.push_back(t.nsecsElapsed() / 1e9);
        engine.push_back(engineCopySeconds(source, target));
    }
    const double r = median(restore), e = median(engine), c = median(check);
    std::printf("%-34s %9s %9s %7s\n", "", "engine s", "restore s", "ratio");
    std::printf("%-34s %9.3f %9.3f %7.2f\n", "restore, whole", e, r, r / e);
    std::printf("%-34s %9s %9.3f %7.2f\n", "  of it: source check", "", c, c / e);
    std::printf("%-34s %9.3f %9.3f %7.2f\n", "restore without the check", e, r - c, (r - c) / e);
    return 0;
}
