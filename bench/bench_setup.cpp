#include "bench/bench_setup.h"

#include "bench/bench_register.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/record_store.h"
#include "tools/shipped_database.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

BenchRegister::~BenchRegister()
{
    if (alone)
        PQfinish(alone);
}

bool BenchRegister::make(bool onServer, int documents, int perDocument)
{
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    QDir(dir_.path()).mkpath(QStringLiteral("ini"));
    Paths::setProgramFolder(dir_.path());
    RegisterLocation::use();
    if (onServer) {
        if (!server_.start() || !server_.createRegister(QStringLiteral("bench"))) {
            std::fprintf(stderr, "no private server: %s\n", qPrintable(server_.error()));
            return false;
        }
        const ServerSettings s = server_.settings(QStringLiteral("bench"));
        QFile ini(dir_.path() + QStringLiteral("/ini/sys.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(PrivateServer::settingsSection(s));
        ini.close();
        alone = libpqConnection(s);
    } else if (!ShippedDatabase::create(Paths::databaseFile(), Settings::databasePassword())) {
        return false;
    }
    const bool generated = RecordStore::connect(db) && (onServer ? generateOnServer(db, documents, perDocument)
                                                                 : generate(db, documents, perDocument));
    if (!generated)
        std::fprintf(stderr, "could not generate the register\n");
    return generated;
}

namespace {

// The options that take a number after them; any other word after "--" stands alone.
bool takesNumber(const QByteArray &option)
{
    return option == "--documents" || option == "--hand-overs" || option == "--runs";
}

} // namespace

BenchSize benchSize(int argc, char **argv)
{
    BenchSize size;
    size.onServer = benchFlag(argc, argv, "--server");
    std::vector<int> positional;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (takesNumber(arg))
            ++i;
        else if (!arg.startsWith("--"))
            positional.push_back(std::atoi(argv[i]));
    }
    if (!positional.empty())
        size.documents = positional[0];
    if (positional.size() > 1)
        size.perDocument = positional[1];
    size.documents = benchOption(argc, argv, "--documents", size.documents);
    size.perDocument = benchOption(argc, argv, "--hand-overs", size.perDocument);
    return size;
}

int benchOption(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

bool benchFlag(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return true;
    return false;
}
