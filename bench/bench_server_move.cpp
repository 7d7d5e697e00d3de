// Restore and backup of a large register kept on a PostgreSQL server (a private one
// started for the run, as the tests start it), against the same restore and backup of
// the register kept in the embedded file. The restore reads a backup file into the
// register; the backup writes the register into a new file.
//
//   build/bench/bench_server_move [documents] [hand-overs per document]
#include "bench/bench_register.h"
#include "platform/settings.h"
#include "records/copy/backup.h"
#include "records/connection.h"
#include "records/copy/restore.h"
#include "tests/support/private_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int perDocument = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    const QString password = Settings::databasePassword();
    if (!makeRestoreFiles(source, target, password, documents, perDocument))
        return 1;
    PrivateServer server;
    if (!server.start() || !server.createRegister(QStringLiteral("bench"))) {
        std::fprintf(stderr, "no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    Connection onServer;
    if (!onServer.connectServer(server.settings(QStringLiteral("bench"))))
        return 1;
    std::printf("register: %d documents, %d hand-overs\n", documents, documents * perDocument);

    const double fileRestore = medianSeconds(
        [&] { return Restore::run(source, target, password).status == Restore::Status::Done; });
    const double serverRestore = medianSeconds(
        [&] { return Restore::run(source, onServer, password).status == Restore::Status::Done; });
    const double fileBackup = medianSeconds([&] {
        QFile::remove(copy);
        return Backup::copyDatabase(target, password, copy) == Backup::Result::Done;
    });
    const double serverBackup = medianSeconds([&] {
        QFile::remove(copy);
        return Backup::copy(onServer, password, copy) == Backup::Result::Done;
    });
    if (fileRestore < 0 || serverRestore < 0 || fileBackup < 0 || serverBackup < 0) {
        std::fprintf(stderr, "a run failed: %s\n", qPrintable(onServer.lastError()));
        return 1;
    }
    std::printf("%-10s %9s %9s %7s\n", "", "file s", "server s", "ratio");
    std::printf("%-10s %9.3f %9.3f %7.2f\n", "restore", fileRestore, serverRestore, serverRestore / fileRestore);
    std::printf("%-10s %9.3f %9.3f %7.2f\n", "backup", fileBackup, serverBackup, serverBackup / fileBackup);
    return 0;
}
