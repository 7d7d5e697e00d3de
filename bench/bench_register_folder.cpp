// What the register folder adds to a start: choosing and checking a folder that is
// ready (every later start) against making it from the template (the first start), each
// followed by the first connection and the sign-in read the login window makes. Prints
// the median of each in milliseconds.
//
//   build/bench/bench_register_folder [rounds, 20]
#include "bench/bench_register.h"
#include "platform/paths.h"
#include "platform/register_folder.h"
#include "platform/register_location.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "tables/accounts.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Settles the register in `folder` as a start does and signs in; milliseconds.
double start(const QString &program, const QString &folder)
{
    QElapsedTimer t;
    t.start();
    Paths::setProgramFolder(program);
    if (!RegisterFolder::settle({QStringLiteral("Velmora"), QStringLiteral("--register"), folder}).isEmpty())
        std::exit(1);
    Connection db;
    Accounts::Account admin;
    if (!RecordStore::connect(db)
        || Accounts::signIn(db, QStringLiteral("admin"), QStringLiteral("kelup"), admin) == Accounts::SignIn::NoSuchName)
        std::exit(1);
    return t.nsecsElapsed() / 1e6;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("template/data"));
    if (!ShippedDatabase::create(program.path() + QStringLiteral("/template/data/sw.mdb"), QStringLiteral("35827146")))
        return 1;
    RegisterLocation::use();
    std::vector<double> first, later;
    for (int i = 0; i < rounds; ++i) {
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/.local/share/velmora");
        first.push_back(start(program.path(), folder));
        later.push_back(start(program.path(), folder));
    }
    std::printf("rounds %d\nfirst start (folder made)  %8.2f ms\nlater start (folder ready) %8.2f ms\n", rounds,
                median(first), median(later));
    return 0;
}
