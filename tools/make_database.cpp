// Lays out a program folder's database: data/sw.mdb, written once and never
// overwritten; or, with --server, the tables of the shared register on the empty
// PostgreSQL database that the folder's ini/sys.ini names in [postgresql]. Either
// gets the first rows or, with --copy, every row of an existing database file: one of
// the register's own, or an office's old Access (Jet 3/4) file.
//
//   make_database PROGRAM_FOLDER [--copy DATABASE_FILE]
//   make_database --server PROGRAM_FOLDER [--copy DATABASE_FILE [--files SCAN_FOLDER]]
//
// A register moved onto the server brings the scans its documents name, from the
// attachment folder of the register the file belongs to (file/ beside its data/), or
// from SCAN_FOLDER.
#include "platform/paths.h"
#include "platform/settings.h"
#include "tools/register_copy.h"
#include "tools/server_database.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void reportScans(const ScanCopy::Result &scans, const QString &folder)
{
    std::printf("%d scan(s) copied from %s\n", scans.copied, qPrintable(folder));
    if (!scans.missing.isEmpty())
        std::printf("%lld scan(s) named by documents were not found there:\n", qint64(scans.missing.size()));
    for (const QString &stored : scans.missing)
        std::printf("  %s\n", qPrintable(stored));
}

int layOutServer(const QString &copyFrom, const QString &scanFolder)
{
    const ServerSettings settings = Settings::server();
    QString error = QStringLiteral("ini/sys.ini names no database in [postgresql]");
    if (settings.isSet()) {
        ScanCopy::Result scans;
        const bool made = copyFrom.isEmpty()
                              ? ServerDatabase::create(settings, &error)
                              : ServerDatabase::createFromFile(settings, copyFrom, Settings::databasePassword(),
                                                               scanFolder, &scans, &error);
        if (made && !copyFrom.isEmpty())
            reportScans(scans, scanFolder);
        if (made)
            return 0;
    }
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}

int layOutFile(const QString &copyFrom)
{
    const QString file = Paths::databaseFile();
    if (!copyFrom.isEmpty()) {
        QDir().mkpath(QFileInfo(file).path());
        QString error;
        if (RegisterCopy::createFile(file, copyFrom, Settings::databasePassword(), &error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (QFileInfo::exists(file))
        return 0;
    QDir().mkpath(QFileInfo(file).path());
    if (!ShippedDatabase::create(file, Settings::databasePassword())) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool server = (args.size() == 2 || args.size() == 4 || args.size() == 6) &&
                        args[0] == QLatin1String("--server") && (args.size() == 2 || args[2] == QLatin1String("--copy")) &&
                        (args.size() < 6 || args[4] == QLatin1String("--files"));
    const bool file = (args.size() == 1 || (args.size() == 3 && args[1] == QLatin1String("--copy"))) &&
                      !args[0].startsWith(QLatin1String("--"));
    if (!file && !server) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM_FOLDER [--copy DATABASE_FILE]\n       %s --server PROGRAM_FOLDER [--copy DATABASE_FILE [--files SCAN_FOLDER]]\n",
                     argv[0], argv[0]);
        return 2;
    }
    // The file to copy is named from where the command was given, before the program
    // folder is set.
    const QString copyFrom = args.size() > 2 ? QFileInfo(args[server ? 3 : 2]).absoluteFilePath() : QString();
    const QString scanFolder = args.size() == 6 ? QFileInfo(args[5]).absoluteFilePath() : ScanCopy::folderOf(copyFrom);
    Paths::setProgramFolder(QDir(server ? args[1] : args[0]).absolutePath());
    return server ? layOutServer(copyFrom, scanFolder) : layOutFile(copyFrom);
}
