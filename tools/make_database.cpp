// Lays out a program folder's database: data/sw.mdb, written once and never
// overwritten.
#include "platform/paths.h"
#include "platform/settings.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    Paths::setProgramFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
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
