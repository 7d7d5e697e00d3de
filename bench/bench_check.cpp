// What checking the database file costs on a large register: opening a connection,
// reading every row of every table, and the engine's check of the whole file (the
// backup's check). Prints the size of the file and each time in milliseconds.
//
//   build/bench/bench_check [--documents N] [--hand-overs N]
//   build/bench/bench_check [documents] [hand-overs per document]
#include "bench/bench_args.h"
#include "bench/bench_register.h"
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto [onServer, documents, perDocument] = benchSizeOnFile(argc, argv);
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
