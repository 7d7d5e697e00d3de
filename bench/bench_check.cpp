// What checking the database file costs on a large register: opening a connection,
// reading every row of every table, and the engine's check of the whole file (the
// backup's check). Prints the size of the file and each time in milliseconds.
//
//   build/bench/bench_check [documents] [hand-overs per document]
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

bool generate(Connection &db, int documents, int perDocument)
{
    records::Engine *e = db.engine();
    const QString docs = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,发文时间,来文单位,来文字号,来源途径,来文份数,来文页数,秘级,缓急程度,"
        "来文标题,来文摘要,处理状态,存放路径) "
        "SELECT printf('%09d', 200000000+i), 'admin', printf('20%02d-%02d-%02d 00:00:00', 16+i%10, 1+i%12, 1+i%28), "
        "printf('20%02d-%02d-%02d 00:00:00', 16+i%10, 1+i%12, 1+i%28), '来文单位'||(i%500), '字'||i||'号', '机要送达', "
        "1+i%3, 1+i%20, '明电', '平急', '关于第'||i||'号工作的通知', '摘要'||i, '传阅结束', "
        "'\\file\\'||printf('%09d', 200000000+i)||'-字'||i||'号.pdf' FROM n").arg(documents);
    const QString handOvers = QStringLiteral(
        "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM k WHERE j<%1) "
        "INSERT INTO 传阅登记表 (登记号,传阅序号,传阅时间,阅文人员,返回时间) "
        "SELECT d.登记号, j, printf('2026-03-%02d 09:%02d:00', 1+j%28, j%60), '读者'||j, '0100-01-01 00:00:00' "
        "FROM 收文登记表 AS d, k").arg(perDocument);
    return db.begin() && e->run(docs) && e->run(handOvers) && db.commit();
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perDocument = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    Paths::setProgramFolder(dir.path());
    RegisterLocation::use();
    if (!ShippedDatabase::create(Paths::databaseFile(), Settings::databasePassword()))
        return 1;
    {
        Connection db;
        if (!RecordStore::connect(db) || !generate(db, documents, perDocument))
            return 1;
    }
    std::printf("register: %d documents, %d hand-overs, file %.1f MB\n", documents, documents * perDocument,
                QFileInfo(Paths::databaseFile()).size() / 1e6);
    Connection db;
    std::printf("open a connection        %9.1f ms\n", milliseconds([&] { RecordStore::connect(db); }));
    for (const char *table : {"收文登记表", "传阅登记表"}) {
        const double ms = milliseconds([&] {
            auto st = db.engine()->prepare(QStringLiteral("select * from ") + QString::fromUtf8(table));
            while (st && st->step())
                for (int c = 0; c < st->columnCount(); ++c)
                    (void)st->value(c);
        });
        std::printf("read every row of %s %9.1f ms\n", table, ms);
    }
    bool sound = false;
    const double ms = milliseconds([&] { sound = db.checkWholeFile(); });
    std::printf("check of the whole file  %9.1f ms (%s)\n", ms, sound ? "sound" : "damaged");
    return 0;
}
