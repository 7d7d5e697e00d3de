// Feeds the restore truncated and bit-flipped copies of an Access file for a while
// and counts how each ended: read whole, refused (by reason), crashed, or hung. Each
// attempt runs in a child process of its own, so a crash or a hang is seen and
// counted instead of ending the run; the files that crashed or hung are kept.
//
//   build/bench/fuzz_access_source [seconds, 180] [folder for the files that failed] [seed]
#include "platform/settings.h"
#include "records/copy/restore.h"
#include "tests/support/access_register.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kHangSeconds = 30;

QByteArray mutated(const QByteArray &original, QRandomGenerator &rng, QString *how)
{
    QByteArray b = original;
    if (rng.bounded(2) == 0) {
        const int at = int(rng.bounded(qint64(b.size())));
        b.truncate(at);
        *how = QStringLiteral("truncated");
        return b;
    }
    const int flips = 1 + int(rng.bounded(16));
    for (int i = 0; i < flips; ++i) {
        // Half the flips in the first pages (header, catalog, table definitions),
        // where one bit changes the most.
        const qint64 span = rng.bounded(2) ? qint64(b.size()) : std::min<qint64>(b.size(), 12 * 4096);
        const int at = int(rng.bounded(span));
        b[at] = char(b[at] ^ (1 << rng.bounded(8)));
    }
    *how = QStringLiteral("bit-flipped");
    return b;
}

// In a child: checks the file and, when it passes, restores it; the outcome's status
// is the exit code.
int attempt(const QString &file, const QString &target)
{
    const QString password = Settings::databasePassword();
    Restore::Outcome o = Restore::checkSource(file, target, password);
    if (o.status == Restore::Status::Done)
        o = Restore::run(file, target, password);
    return int(o.status);
}

const char *statusName(int s)
{
    static const char *names[] = {"read whole and restored", "source missing", "source is target", "refused: unreadable",
                                  "refused: damaged", "refused: encoded", "refused: table missing",
                                  "refused: column of unknown type", "refused: invalid text", "target unavailable",
                                  "copy failed (rolled back)"};
    return s >= 0 && s < int(std::size(names)) ? names[s] : "?";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    QTemporaryDir dir;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath(QStringLiteral("fuzz_access_failed"));
    QDir().mkpath(keep);
    const QString fixture = dir.filePath(QStringLiteral("fixture.mdb"));
    const QString file = dir.filePath(QStringLiteral("mutated.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    if (!AccessRegister::write(fixture, {200, 2}) || !ShippedDatabase::create(target, Settings::databasePassword()))
        return 1;
    QFile f(fixture);
    f.open(QIODevice::ReadOnly);
    const QByteArray original = f.readAll();
    QRandomGenerator rng(argc > 3 ? quint32(std::atoll(argv[3])) : 20261213u);
    QMap<QString, int> counts;
    int crashes = 0, hangs = 0, total = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QString how;
        const QByteArray bytes = mutated(original, rng, &how);
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(attempt(file, target));
        int status = 0;
        QElapsedTimer waited;
        waited.start();
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < kHangSeconds * 1000)
            ::usleep(2000);
        ++total;
        QString outcome;
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ++hangs;
            outcome = QStringLiteral("hung");
        } else if (WIFSIGNALED(status)) {
            ++crashes;
            outcome = QStringLiteral("crashed (signal %1)").arg(WTERMSIG(status));
        } else {
            outcome = QString::fromLatin1(statusName(WEXITSTATUS(status)));
        }
        ++counts[how + QStringLiteral(", ") + outcome];
        if (done == 0 || WIFSIGNALED(status))
            QFile::copy(file, QStringLiteral("%1/%2-%3.mdb").arg(keep).arg(total).arg(how));
    }
    std::printf("%d attempts in %d s: %d crashed, %d hung\n", total, seconds, crashes, hangs);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
    if (crashes || hangs)
        std::printf("the files that crashed or hung are in %s\n", qPrintable(keep));
    return crashes || hangs ? 1 : 0;
}
