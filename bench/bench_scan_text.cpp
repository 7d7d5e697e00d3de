// Reading the words of a scan: one drawn A4 page at 300 dpi (Chinese and English)
// read through velmora-scan-reader against the tesseract command on the same page,
// both with one recognition thread; then the program's memory while it reads many
// scans one after another (the readers' own memory ends with each child), and while the
// program's background reader reads the scans of as many documents of a register.
//
//   build/bench/bench_scan_text [--runs 3] [--scans 100]
#include "bench/bench_args.h"
#include "bench/bench_memory.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/scan_texts.h"
#include "register/attachments.h"
#include "register/scan_reading.h"
#include "register/scan_text/scan_text.h"
#include "tables/documents.h"
#include "tests/register_scans/drawn_page.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>

#include <QElapsedTimer>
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

// A register of `scans` documents, each with a copy of `page` attached and nothing read
// of it yet, read by the program's background reader until nothing is left.
Measure backgroundReading(int scans, const QString &page, int *left)
{
    ProgramFolder folder;
    Connection db;
    if (!RecordStore::connect(db))
        return {};
    for (int i = 1; i <= scans; ++i) {
        const QString number = QStringLiteral("2026%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString stored = QStringLiteral("\\file\\") + number + QStringLiteral("-R.png");
        addDocument(db, {number, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("某单位"),
                         QStringLiteral("R"), QStringLiteral("标题")});
        QFile::copy(page, Attachments::diskPathOf(stored));
        Documents::setStoredPath(db, number, stored);
    }
    const Measure m = measure([] {
        QLabel status;
        ScanReading reading(&status);
        QEventLoop loop;
        QObject::connect(&reading, &ScanReading::idle, &loop, &QEventLoop::quit);
        reading.wake();
        loop.exec();
    });
    *left = ScanTexts::dueCount(db).value_or(-1);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // pages are drawn, never shown
    QApplication app(argc, argv);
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

    int left = 0;
    const Measure worker = backgroundReading(scans, page, &left);
    std::printf("the background reader read the scans of %d documents in %.1f s (%d left due): the program's memory "
                "grew by %.1f MB at most\n",
                scans, worker.seconds, left, worker.growthMb);
    return 0;
}
