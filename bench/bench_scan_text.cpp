// Reading the words of a scan: one drawn A4 page at 300 dpi (Chinese and English)
// read through velmora-scan-reader against the tesseract command on the same page,
// both with one recognition thread; then the program's memory while it reads many
// scans one after another (the readers' own memory ends with each child).
//
//   build/bench/bench_scan_text [--runs 3] [--scans 100]
#include "bench/bench_args.h"
#include "bench/bench_memory.h"
#include "register/scan_text/scan_text.h"
#include "tests/register_scans/drawn_page.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double readerSeconds(const QString &page)
{
    QElapsedTimer t;
    t.start();
    const ScanText::Result r = ScanText::read(page);
    if (r.outcome != ScanText::Outcome::Read)
        std::printf("the reader did not read the page\n");
    return t.nsecsElapsed() / 1e9;
}

double commandSeconds(const QString &page)
{
    QProcess tesseract;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    tesseract.start(QStringLiteral("tesseract"), {page, QStringLiteral("stdout"), QStringLiteral("-l"),
                                                  QStringLiteral("chi_sim+eng"), QStringLiteral("--oem"), QStringLiteral("1")});
    if (!tesseract.waitForFinished(600000) || tesseract.exitCode() != 0)
        std::printf("the tesseract command failed\n");
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // pages are drawn, never shown
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, benchOption(argc, argv, "--runs", 3));
    const int scans = std::max(1, benchOption(argc, argv, "--scans", 100));
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.png"));
    if (!DrawnPage::writePicture(DrawnPage::draw(0.8, 0.001), page, "PNG"))
        return 1;
    // The first read alone, so that the children's peak memory is the reader's.
    const ScanText::Result r = ScanText::read(page);
    rusage child{};
    getrusage(RUSAGE_CHILDREN, &child);
    std::vector<double> reader, command;
    for (int i = 0; i < runs; ++i) {
        reader.push_back(readerSeconds(page));
        command.push_back(commandSeconds(page));
    }
    std::printf("one A4 page at 300 dpi, recognised (median of %d)\n", runs);
    std::printf("  velmora-scan-reader %8.2f s   tesseract command %8.2f s   ratio %.2f (target within 1.2)\n",
                median(reader), median(command), median(reader) / median(command));
    std::printf("  character accuracy %.4f; the reader child held %.0f MB at most\n",
                DrawnPage::characterAccuracy(DrawnPage::expectedText(), r.text), child.ru_maxrss / 1024.0);

    const Measure m = measure([scans, &page] {
        for (int i = 0; i < scans; ++i)
            ScanText::read(page);
    });
    std::printf("%d scans read one after another in %.1f s: the program's memory grew by %.1f MB at most\n", scans,
                m.seconds, m.growthMb);
    return 0;
}
