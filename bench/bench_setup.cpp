/*
 * Sets up a register under one folder, either in a shipped file or on a private server, and fills
 * it with generated rows. The program folder is set before the file's path is asked for.
 */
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

BenchRegister::~BenchRegister()
{
    // Only the server branch of make() opens this, so a register in a file has nothing to close.
    if (alone)
        PQfinish(alone);
}

bool BenchRegister::make(bool onServer, int documents, int perDocument)
{
    // Opening a file for writing does not create its folder, so the folders must exist first.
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
        // Closing writes out what is buffered, so the section is on disk before
        // RecordStore::connect() below, which is handed no settings.
        ini.close();
        alone = libpqConnection(s);
    } else if (!ShippedDatabase::create(Paths::databaseFile(), Settings::databasePassword())) {
        return false;
    }
    // Rows are generated only once connected; a failure of either step gives the one message
    // below.
    const bool generated = RecordStore::connect(db) && (onServer ? generateOnServer(db, documents, perDocument)
                                                                 : generate(db, documents, perDocument));
    if (!generated)
        std::fprintf(stderr, "could not generate the register\n");
    return generated;
}

