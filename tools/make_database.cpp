// Lays out a program folder's database: data/sw.mdb, written once and never
// overwritten; or, with --server, the tables of the shared register on the empty
// PostgreSQL database that the folder's ini/sys.ini names in [postgresql].
#include "platform/paths.h"
#include "platform/settings.h"
#include "tools/server_database.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool server = argc == 3 && QByteArray(argv[1]) == "--server";
    if (argc != 2 && !server) {
        std::fprintf(stderr, "usage: %s [--server] PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    Paths::setProgramFolder(QDir(QString::fromLocal8Bit(argv[argc - 1])).absolutePath());
    if (server) {
        const ServerSettings settings = Settings::server();
        QString error = QStringLiteral("ini/sys.ini names no database in [postgresql]");
        if (settings.isSet() && ServerDatabase::create(settings, &error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString file = Paths::databaseFile();
    if (QFileInfo::exists(file))
        return 0;
    QDir().mkpath(QFileInfo(file).path());
    if (!ShippedDatabase::create(file, Settings::databasePassword())) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
