// Batch printing of circulation sheets to a real print queue: a private CUPS
// scheduler started here, with its own configuration and spool folders, reached
// through CUPS_SERVER. Its queue writes to /dev/null and keeps every job's document,
// so the test reads back exactly what each job sent.
#include "output/circulation_sheet.h"
#include "output/print_list_report.h"
#include "register/workflow.h"
#include "session/session.h"
#include "tests/output_print/print_fixture.h"
#include "tests/support/register_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// lpstat names a job by its queue, a dash and the job's number, so completedJobs() counts this
// name followed by a dash.
const QString kQueue = QStringLiteral("velmora");

// Returns standard output followed by standard error. A program that cannot start, or is still
// busy after 30 seconds, is not reported as a failure; callers judge by the text they get. The
// tools inherit this process's environment and so see the CUPS_SERVER set in initTestCase().
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

void writeFile(const QString &path, const QString &text)
{
    // The file is closed when f goes out of scope, so the whole text is on disk before the
    // scheduler is started and reads it.
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toUtf8());
}

} // namespace

// The order of the cases matters: Qt Test runs the slots as declared, and
// noPrinterAtAllIsSaidOnce() needs a machine without a scheduler. The next case starts one, which
// then runs until cleanupTestCase().
class PrintBatchCupsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void noPrinterAtAllIsSaidOnce();
    void threeTickedSheetsAreThreeJobs();

private:
    // True only when the scheduler itself names the new queue as its default destination.
    bool startScheduler();
    QString socket() const { return cups_.path() + QStringLiteral("/cups.sock"); }
    QStringList spooledDocuments() const;
    int completedJobs() const;

    QTemporaryDir cups_{QStringLiteral("/tmp/vcups-XXXXXX")}; // a socket path must stay short
    // Declared after cups_ and therefore destroyed before it: the process is gone by the time its
    // folder is removed.
    QProcess scheduler_;
    PrintFolder *folder_ = nullptr;
    FakeServices *services_ = nullptr;
};

void PrintBatchCupsTest::initTestCase()
{
    QVERIFY(cups_.isValid());
    // The client side reads nothing of the machine's own printing set-up: the server,
    // its client.conf and lpoptions all come from this folder.
    qputenv("CUPS_SERVER", socket().toUtf8());
    // Matches ServerRoot in the cups-files.conf that startScheduler() writes.
    qputenv("CUPS_SERVERROOT", (cups_.path() + QStringLiteral("/etc")).toUtf8());
    qputenv("HOME", cups_.path().toUtf8());
    // Either variable would take precedence over the default queue set on the private server.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

// Waits for the scheduler to end so that it no longer writes into cups_ when that folder is
// removed. When the scheduler was never started there is nothing to stop.
void PrintBatchCupsTest::cleanupTestCase()
{
    if (scheduler_.state() != QProcess::NotRunning) {
        scheduler_.terminate();
        scheduler_.waitForFinished(10000);
    }
}

void PrintBatchCupsTest::init()
{
    resetSession();
    folder_ = new PrintFolder;
    services_ = new FakeServices; // message boxes answered here; printing is real
}

void PrintBatchCupsTest::cleanup()
{
    resetSession();
    delete services_;
    delete folder_;
}

bool PrintBatchCupsTest::startScheduler()
{
    const QString root = cups_.path();
    for (const char *sub : {"etc", "spool/tmp", "cache", "state", "log"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // PreserveJobFiles keeps each document in the spool after its job is done, for
    // spooledDocuments() to read; PreserveJobHistory keeps finished jobs in the list
    // completedJobs() asks for. The socket is the only address listened on, and Browsing No keeps
    // other machines' queues out.
    writeFile(root + QStringLiteral("/etc/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                             "DefaultPolicy open\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy open>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                             "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                             "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(socket()));
    // FileDevice Yes is needed for the queue below: without it CUPS refuses a file: address as a
    // device.
    writeFile(root + QStringLiteral("/etc/cups-files.conf"),
              QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "Printcap %1/printcap\nFileDevice Yes\n")
                  .arg(root));
    // With -f cupsd stays in the foreground, so scheduler_ remains the process that
    // cleanupTestCase() has to end.
    scheduler_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
                      QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")});
    if (!scheduler_.waitForStarted(10000))
        return false;
    // Started does not yet mean listening: the socket appears a little later. 100 rounds of 100 ms
    // give it about ten seconds; if it never appears, the lpstat answer at the end fails the
    // start.
    for (int i = 0; i < 100 && !QFile::exists(socket()); ++i)
        QTest::qWait(100);
    // After -p, the option -E enables the queue and lets it accept jobs; placed before it, the
    // same letter would ask for encryption.
    runTool(QStringLiteral("lpadmin"), {QStringLiteral("-h"), socket(), QStringLiteral("-p"), kQueue, QStringLiteral("-E"),
                                        QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    // The sheets are printed without naming a queue, so the private one has to be the default.
    runTool(QStringLiteral("lpadmin"), {QStringLiteral("-h"), socket(), QStringLiteral("-d"), kQueue});
    return runTool(QStringLiteral("lpstat"), {QStringLiteral("-d")}).contains(kQueue);
}

QStringList PrintBatchCupsTest::spooledDocuments() const
{
    QDir spool(cups_.path() + QStringLiteral("/spool"));
    QStringList files;
    // CUPS stores the first document of job 1 as d00001-001. The zero padding makes the order by
    // name the order of the jobs; the control files, which start with c, are left out.
    for (const QString &name : spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name))
        files << spool.filePath(name);
    return files;
}

int PrintBatchCupsTest::completedJobs() const
{
    const QString listed = runTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), kQueue});
    return listed.count(kQueue + QLatin1Char('-'));
}

void PrintBatchCupsTest::noPrinterAtAllIsSaidOnce()
{
    // No scheduler is running yet: the machine has no printer at all.
    const QStringList ticked{QStringLiteral("202600001"), QStringLiteral("202600002"), QStringLiteral("202600003")};
    // CUPS_SERVER already points at a socket on which nobody listens yet. Three ticked documents
    // make this a batch.
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet,
                                {0, ticked[0], ticked, nullptr, PrintCirculationSheet, {}});
    const QStringList said = services_->texts();
    QCOMPARE(said.size(), 2); // the batch question and one message for the three sheets
    QVERIFY2(said[1].contains(QStringLiteral("没有找到可用的打印机")), qPrintable(said[1]));
}

void PrintBatchCupsTest::threeTickedSheetsAreThreeJobs()
{
    QVERIFY2(startScheduler(), "the private CUPS scheduler did not come up");
    // Deliberately not in ascending order, so sorting by number would show up as a wrong job
    // order.
    const QStringList ticked{QStringLiteral("202600007"), QStringLiteral("202600001"), QStringLiteral("202600004")};
    const QString before = storedData();
    // The current document, 202600012, is not among the ticked ones; were it printed instead of
    // them, the text checks below would fail.
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet,
                                {0, QStringLiteral("202600012"), ticked, nullptr, PrintCirculationSheet, {}});
    // Only the batch question: no preview, no print dialog, no other message.
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("当前共选择了3份文件，确定要批量打印所选全部文件的传阅单么？")});
    // Jobs are worked off by another process, so the spool is read only after all three are listed
    // as completed.
    QTRY_COMPARE_WITH_TIMEOUT(completedJobs(), 3, 30000);
    const QStringList documents = spooledDocuments();
    QCOMPARE(documents.size(), 3);
    for (int i = 0; i < 3; ++i) { // one job per document, in the order of the rows
        QFile f(documents[i]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5).startsWith("%PDF"));
        const QString text = pdfText(documents[i]);
        QVERIFY2(text.contains(ticked[i]), qPrintable(text));
        for (int j = 0; j < 3; ++j)
            if (j != i)
                QVERIFY(!text.contains(ticked[j]));
        QVERIFY(text.contains(QStringLiteral("收文处理笺")));
        // Equality, not containment: the page carries exactly one readable barcode, that of its
        // own document.
        QCOMPARE(barcodesOnFirstPage(documents[i]), ticked[i]);
    }
    QCOMPARE(storedData(), before);
}

QTEST_MAIN(PrintBatchCupsTest)
#include "tst_print_batch_cups.moc"
