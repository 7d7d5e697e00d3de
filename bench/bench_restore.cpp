// How long a restore of a large register takes, against the engine copying the same
// rows on its own (INSERT ... SELECT from the attached source inside one transaction,
// after emptying the five tables). Also prints the part of the restore spent checking
// the source before anything changes.
//
//   build/bench/bench_restore [--documents N] [--hand-overs N]
//   build/bench/bench_restore [documents] [hand-overs per document]
#include "bench/bench_args.h"
#include "bench/bench_register.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/copy/restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 3;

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


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto [onServer, documents, perDocument] = benchSizeOnFile(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const QString password = Settings::databasePassword();
    if (!makeRestoreFiles(source, target, password, documents, perDocument))
        return 1;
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
