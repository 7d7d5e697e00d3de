/*
 * Takes its figures from the process's status file in /proc. measure() starts a new peak and reads
 * the baseline before the work runs, so the peak read afterwards belongs to that work.
 */
#include "bench/bench_memory.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // "VmRSS:   20480 kB" is cut to "20480 kB", whose first word divided by 1024 gives 20 MB.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace

double residentMb() { return statusMb("VmRSS:"); }

double peakMb() { return statusMb("VmHWM:"); }

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

Measure measure(const std::function<void()> &work)
{
    resetPeak();
    const double before = residentMb();
    QElapsedTimer t;
    t.start();
    work();
    return {t.nsecsElapsed() / 1e9, peakMb() - before};
}
