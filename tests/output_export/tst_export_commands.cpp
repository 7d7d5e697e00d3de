// The export commands through the seams: where the workbook goes and under which
// name, what the user is told, the progress window, and the main window's toolbar
// button and menu items.
#include "lists/text_rows.h"
#include "output/export_commands.h"
#include "platform/grid.h"
#include "readback.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "shell/export_progress_window.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QMenuBar>
#include <csignal>
#include <sys/resource.h>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {

// Stands in for the two system services an export ends up using: naming the documents folder and
// opening the finished workbook. Tests set documents and openSucceeds before they export.
class ExportServices : public FakeServices {
public:
    QString documents;
    bool openSucceeds = true;
    QString documentsFolder() override { return documents; }
    bool openWithAssociated(const QString &path) override
    {
        FakeServices::openWithAssociated(path);
        return openSucceeds;
    }
};

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Row 0 becomes 1, 202600001, 标题1, and so on. With rows at 0 only the titles remain, which is the
// case a list export refuses.
void fillList(GridModel &m, int rows)
{
    m.reset({QStringLiteral("序号"), QStringLiteral("登记号"), QStringLiteral("来文标题")}, rows, true);
    for (int r = 0; r < rows; ++r)
        m.setRow(r, {QString::number(r + 1), QStringLiteral("2026%1").arg(r + 1, 5, 10, QLatin1Char('0')),
                     QStringLiteral("标题%1").arg(r + 1)});
}

// The message of a workbook that could not be written into `folder`, with a reason.
bool isWriteFailure(const QString &text, const QString &folder)
{
    // The reason comes from the system and cannot be compared with a fixed text, so the message is
    // cut at %2: the part before it, with the folder filled in, and the part after it must match.
    // The size check demands at least one character of reason between them.
    const QString start = ExportMessages::kCannotWrite.left(ExportMessages::kCannotWrite.indexOf(QLatin1String("%2"))).arg(folder);
    const QString end = ExportMessages::kCannotWrite.mid(ExportMessages::kCannotWrite.indexOf(QLatin1String("%2")) + 2);
    return text.startsWith(start) && text.endsWith(end) && text.size() > start.size() + end.size();
}

} // namespace

// A test runs an export, directly or through the main window, and reads the effects once it has
// returned: messages and opened paths from services_, files from the temporary documents folder,
// and the number of progress windows from windowsMade_. The clock is fixed in init(), which makes
// the file names predictable.
class ExportCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listWithOnlyTheTitleRowIsRefused();
    void workbookNamedByWhatAndWhenNeverOverwriting();
    void missingDocumentsFolderMeansHome_data();
    void missingDocumentsFolderMeansHome();
    void unwritableFolderIsRefusedAndLeftClean_data();
    void unwritableFolderIsRefusedAndLeftClean();
    void fullDiskIsToldWithTheReasonAndLeftClean();
    void workbookKeptWithItsPathWhenNoProgramOpensIt();
    void cutCellsAreCounted();
    void progressWindowShownWhileOwnerTakesNoInput();
    void tablesOfTheMainConnection();
    void closedConnectionReconnectsOrIsReported();
    void toolbarAndMenuExport();

private:
    // Builds the input of an export. With a null list the rows function stays empty, as the table
    // exports read from db instead. The list is captured by pointer and must outlive the export.
    // The window factory counts its calls, so a test can tell whether a refused export made a
    // progress window at all.
    ExportSources sources(const GridModel *list, Connection *db = nullptr)
    {
        std::function<std::unique_ptr<TextRows>()> rows;
        if (list)
            rows = [list] { return gridRows(*list); };
        return {&owner_, rows, QStringLiteral("新登记文件"), db,
                [this](QWidget *o) -> QWidget * { ++windowsMade_; return new ExportProgressWindow(o); }};
    }
    QString documents() const { return docs_->path(); }

    ExportServices *services_ = nullptr;
    std::unique_ptr<QTemporaryDir> docs_;
    // Shared by all tests, unlike the members init() renews, so each export has to leave it
    // enabled.
    QWidget owner_;
    int windowsMade_ = 0;
};

void ExportCommandsTest::init()
{
    services_ = new ExportServices;
    // Replacing the pointer deletes the previous test's folder with its contents.
    docs_ = std::make_unique<QTemporaryDir>();
    services_->documents = docs_->path();
    services_->clock = QDateTime(QDate(2026, 12, 13), QTime(15, 30, 12));
    windowsMade_ = 0;
    resetSession();
}

void ExportCommandsTest::cleanup() { delete services_; }

void ExportCommandsTest::listWithOnlyTheTitleRowIsRefused()
{
    GridModel m;
    fillList(m, 0);
    ExportCurrentList(sources(&m));
    QCOMPARE(services_->texts(), QStringList{ExportMessages::kNothingToExport});
    QCOMPARE(windowsMade_, 0);
    QVERIFY(entries(documents()).isEmpty());
    QVERIFY(services_->opened.isEmpty());
}

void ExportCommandsTest::workbookNamedByWhatAndWhenNeverOverwriting()
{
    GridModel m;
    fillList(m, 2);
    ExportCurrentList(sources(&m));
    ExportCurrentList(sources(&m)); // the same second: the first workbook stays
    // The clock moves back by 23407 seconds, from 15:30:12 to 09:00:05, so the third name also
    // shows that the hour is padded to two digits.
    services_->clock = services_->clock.addSecs(-3600 * 6 - 30 * 60 - 12 + 5); // 9:00:05 the same day
    ExportCurrentList(sources(&m));
    const QString first = documents() + QStringLiteral("/新登记文件_2026年12月13日_153012.xlsx");
    const QString second = documents() + QStringLiteral("/新登记文件_2026年12月13日_153012(2).xlsx");
    const QString third = documents() + QStringLiteral("/新登记文件_2026年12月13日_090005.xlsx");
    QCOMPARE(services_->opened, (QStringList{first, second, third}));
    QStringList expected{QFileInfo(first).fileName(), QFileInfo(second).fileName(), QFileInfo(third).fileName()};
    QStringList found = entries(documents()); // nothing else: no temporary file is left
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
    QVERIFY(services_->messages.isEmpty());
    // Row 0 of the sheet is empty and row 1 holds the titles, so row 2 is the first document.
    // value() yields an empty string past the end, which makes a short workbook fail the
    // comparison rather than crash the test.
    QCOMPARE(Readback::csvRows(first).value(2).value(2), QStringLiteral("标题1"));
    QCOMPARE(windowsMade_, 3);
}

void ExportCommandsTest::missingDocumentsFolderMeansHome_data()
{
    QTest::addColumn<QString>("documentsFolder");
    QTest::newRow("none named") << QString();
    QTest::newRow("named but not there") << QStringLiteral("/nonexistent/文档");
}

void ExportCommandsTest::missingDocumentsFolderMeansHome()
{
    QFETCH(QString, documentsFolder);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    services_->documents = documentsFolder;
    GridModel m;
    fillList(m, 1);
    ExportCurrentList(sources(&m));
    // HOME is put back before the checks, because a failed QCOMPARE returns at once and would
    // leave the later tests with the temporary folder as home.
    qputenv("HOME", oldHome);
    QCOMPARE(services_->opened, QStringList{home.path() + QStringLiteral("/新登记文件_2026年12月13日_153012.xlsx")});
    QVERIFY(QFile::exists(services_->opened.value(0)));
}

void ExportCommandsTest::unwritableFolderIsRefusedAndLeftClean_data()
{
    QTest::addColumn<bool>("readOnlyFileSystem");
    QTest::newRow("folder without write permission") << false;
    QTest::newRow("folder of a read-only file system") << true;
}

void ExportCommandsTest::unwritableFolderIsRefusedAndLeftClean()
{
    QFETCH(bool, readOnlyFileSystem);
    QString folder = documents();
    if (readOnlyFileSystem) {
        // New files cannot be created in /proc/self, not even by the administrator, so this row
        // needs no probe.
        folder = QStringLiteral("/proc/self");
    } else {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) { // the administrator writes anyway
            probe.remove();
            QSKIP("this user may write into any folder");
        }
    }
    services_->documents = folder;
    const QStringList before = entries(folder);
    GridModel m;
    fillList(m, 3);
    ExportCurrentList(sources(&m));
    // Write permission returns before the checks, which may leave the function early; without it
    // the temporary folder could not delete what it holds.
    QFile::setPermissions(documents(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folder and the system's reason, not a missing spreadsheet program.
    QCOMPARE(services_->texts().size(), 1);
    QVERIFY2(isWriteFailure(services_->texts().value(0), folder), qPrintable(services_->texts().value(0)));
    QVERIFY(services_->opened.isEmpty());
    QCOMPARE(entries(folder), before);
    QVERIFY(owner_.isEnabled());
}

// A disk that fills while the workbook is written: the process may write files of at
// most 64 KB, far less than the list takes.
void ExportCommandsTest::fullDiskIsToldWithTheReasonAndLeftClean()
{
    GridModel m;
    fillList(m, 20000);
    struct rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 64 * 1024;
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN); // a refused write, not the end of the process
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExportCurrentList(sources(&m));
    // The limit holds for the whole process, so it is lifted before the checks read or print
    // anything.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldSignal);
    QCOMPARE(services_->texts().size(), 1);
    QVERIFY2(isWriteFailure(services_->texts().value(0), documents()), qPrintable(services_->texts().value(0)));
    QVERIFY(services_->opened.isEmpty());
    QCOMPARE(entries(documents()), QStringList());
    QVERIFY(owner_.isEnabled());
}

void ExportCommandsTest::workbookKeptWithItsPathWhenNoProgramOpensIt()
{
    services_->openSucceeds = false;
    GridModel m;
    fillList(m, 1);
    ExportCurrentList(sources(&m));
    const QString path = documents() + QStringLiteral("/新登记文件_2026年12月13日_153012.xlsx");
    // Failure to open is not failure to export: the message carries the full path, so the user can
    // find the workbook, and the file stays in the folder.
    QCOMPARE(services_->texts(), QStringList{ExportMessages::kNoProgram.arg(path)});
    QVERIFY(services_->texts().value(0).contains(path));
    QVERIFY(QFile::exists(path));
    QCOMPARE(entries(documents()).size(), 1);
}

void ExportCommandsTest::cutCellsAreCounted()
{
    GridModel m;
    fillList(m, 3);
    // A spreadsheet cell holds at most 32767 characters. 40000 and 32768 both exceed this, the
    // second by one, while the middle row is short, so two cells count as cut.
    m.setCell(0, 2, QString(40000, u'档'));
    m.setCell(2, 2, QString(32768, u'x'));
    ExportCurrentList(sources(&m));
    QCOMPARE(services_->texts(), QStringList{ExportMessages::kCellsCut.arg(2)});
    QCOMPARE(services_->opened.size(), 1); // the workbook is still written and opened
    // C3 is column 2 of list row 0, below the empty row and the titles. The cut cell is filled to
    // the limit, with no mark added.
    QCOMPARE(Readback::cells(services_->opened.value(0)).value("C3").value, QString(32767, u'档'));
}

void ExportCommandsTest::progressWindowShownWhileOwnerTakesNoInput()
{
    GridModel m;
    fillList(m, 300);
    owner_.show();
    struct Seen {
        bool ownerEnabled;
        bool windowVisible;
        bool windowEnabled;
        int rowMaximum;
    };
    QList<Seen> seen;
    QPointer<QWidget> window;
    ExportSources s = sources(&m);
    // Replaces the factory from sources() to take a snapshot at every change of the row bar, which
    // lets the test look in while ExportCurrentList is still running.
    s.progressWindow = [&](QWidget *o) -> QWidget * {
        auto *w = new ExportProgressWindow(o);
        window = w;
        connect(w->rowBar, &QProgressBar::valueChanged, this, [&, w] {
            seen << Seen{owner_.isEnabled(), w->isVisible(), w->isEnabled(), w->rowBar->maximum()};
        });
        return w;
    };
    ExportCurrentList(s);
    // Without a single snapshot the loop below would pass having checked nothing.
    QVERIFY(!seen.isEmpty());
    for (const Seen &x : seen) {
        QVERIFY(!x.ownerEnabled);
        QVERIFY(x.windowVisible);
        QVERIFY(x.windowEnabled);
        QCOMPARE(x.rowMaximum, 301);
    }
    QVERIFY(window.isNull()); // closed when the export ended
    QVERIFY(owner_.isEnabled());
    owner_.hide();
}

void ExportCommandsTest::tablesOfTheMainConnection()
{
    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    writeListFixture(db);
    ExportAllDocuments(sources(nullptr, &db));
    ExportAllHandOvers(sources(nullptr, &db));
    QCOMPARE(services_->opened,
             (QStringList{documents() + QStringLiteral("/收文登记表_2026年12月13日_153012.xlsx"),
                          documents() + QStringLiteral("/传阅登记表_2026年12月13日_153012.xlsx")}));
    QVERIFY(services_->messages.isEmpty());
    const QList<QStringList> docs = Readback::csvRows(services_->opened[0]);
    // The 12 documents and the row of names; unlike the list export there is no empty row on top.
    QCOMPARE(docs.size(), 13);
    QCOMPARE(docs[0].value(0), QStringLiteral("登记号"));
    const QList<QStringList> handOvers = Readback::csvRows(services_->opened[1]);
    QCOMPARE(handOvers.size(), 17); // names and 16 hand-overs
    QStringList numbers;
    for (int r = 1; r < handOvers.size(); ++r)
        numbers << handOvers[r].value(0);
    // Several hand-overs can belong to one document, so equal neighbours are allowed and only a
    // falling number fails.
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
    QCOMPARE(numbers.first(), QStringLiteral("202600004"));
    QCOMPARE(windowsMade_, 2);
}

void ExportCommandsTest::closedConnectionReconnectsOrIsReported()
{
    {
        ProgramFolder folder;
        Connection db; // closed, as after a failed refresh
        // The export opens the connection itself, and db remains connected afterwards. An empty
        // table still gives a workbook with its names, where an empty list is refused.
        ExportAllDocuments(sources(nullptr, &db));
        QVERIFY(db.isConnected());
        QCOMPARE(services_->opened.size(), 1);
        QCOMPARE(Readback::csvRows(services_->opened[0]).size(), 1); // the shipped register is empty
    }
    services_->opened.clear();
    ProgramFolder noDatabase(ProgramFolder::NoDatabase);
    Connection db;
    ExportAllHandOvers(sources(nullptr, &db));
    QCOMPARE(services_->texts(), QStringList{ExportMessages::kNoConnection});
    QVERIFY(services_->opened.isEmpty());
    // Window and file are both those of the first half; the failed connection added neither.
    QCOMPARE(windowsMade_, 1);
    QCOMPARE(entries(documents()).size(), 1);
}

void ExportCommandsTest::toolbarAndMenuExport()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    services_->onModal = signInAsAdmin;
    QVERIFY(w.startUp());
    QAction *toolbarExport = Main::toolbar(w)->findChild<QAction *>(QStringLiteral("工具条1_9"));
    QVERIFY(toolbarExport);
    toolbarExport->trigger();
    QCOMPARE(services_->opened, QStringList{documents() + QStringLiteral("/新登记文件_2026年12月13日_153012.xlsx")});
    const QList<QStringList> list = Readback::csvRows(services_->opened[0]);
    QCOMPARE(list.size(), 4); // empty row, titles, the two newly registered documents
    QCOMPARE(list[1].value(1), QStringLiteral("登记号"));
    QCOMPARE(list[2].value(1), QStringLiteral("202600001"));

    QMenu *menu = w.menuBar()->findChild<QMenu *>(QStringLiteral("数据导出操作"));
    QVERIFY(menu);
    const QList<QAction *> items = menu->actions();
    QCOMPARE(items.size(), 3);
    // One second later, so the third menu item's workbook does not meet the toolbar's file of the
    // same name and get (2) added.
    services_->clock = services_->clock.addSecs(1);
    for (QAction *a : items)
        a->trigger();
    const QString at = QStringLiteral("_2026年12月13日_153013");
    QCOMPARE(services_->opened.mid(1), (QStringList{documents() + "/收文登记表" + at + ".xlsx",
                                                    documents() + "/传阅登记表" + at + ".xlsx",
                                                    documents() + "/新登记文件" + at + ".xlsx"}));
    QVERIFY(services_->messages.isEmpty());

    Main::viewTabs(w)->setCurrentIndex(5); // 已存档文件
    Main::viewTabs(w)->setCurrentIndex(2); // 已签拟办文件: two documents
    // No title holds this text, so the search leaves only the title row, and the toolbar button
    // must meet the same refusal as a direct call. The messages were empty until here, as checked
    // above, so this one stands alone.
    Main::编辑框_关键词(w)->setText(QStringLiteral("没有这样的标题"));
    Main::按钮_关键词查询(w)->click();
    toolbarExport->trigger();
    QCOMPARE(services_->texts(), QStringList{ExportMessages::kNothingToExport});
}

QTEST_MAIN(ExportCommandsTest)
#include "tst_export_commands.moc"
