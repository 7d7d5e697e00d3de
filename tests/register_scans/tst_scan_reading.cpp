// The words of the register's scans kept beside the documents: read in the background
// after an upload and after a start, marked when a file cannot be read (the queue goes
// on), due again after a re-upload, left due when the program closes or the recognition
// data is missing, and found by the search item 附件内容 in the main window.
#include "drawn_page.h"

#include "platform/settings.h"
#include "records/connection.h"
#include "records/copy/backup.h"
#include "records/copy/restore.h"
#include "records/engine.h"
#include "records/list_request.h"
#include "records/record_store.h"
#include "records/scan_texts.h"
#include "records/text/sql_text.h"
#include "platform/grid.h"
#include "register/attachments.h"
#include "register/register_window.h"
#include "register/scan_reading.h"
#include "register/scan_text/scan_text.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tables/documents.h"
#include "tests/support/main_controls.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using State = ScanTextTable::State;

namespace {

const QString kPhrase = QStringLiteral("隐患排查");
constexpr int kReadingLimit = 240000; // ms: a queue of recognised pages

QString storedPathOf(const QString &number) { return QStringLiteral("\\file\\") + number + QStringLiteral("-R.dat"); }

// The stored paths a search by 附件内容 finds in `view`, as the main list's statement gives them.
QStringList foundInScans(Connection &db, int view, const QString &keyword)
{
    ListRequest r;
    r.view = view;
    r.mode = ListSearch::Keyword;
    r.sortColumn = QStringLiteral("登记号");
    r.direction = QStringLiteral("ASC");
    r.keywordColumn = QStringLiteral("附件内容");
    r.keyword = SqlText::escapeKeyword(keyword);
    QStringList numbers;
    auto st = db.engine()->prepare(db.engine()->listStatement(r));
    while (st && st->step())
        numbers << st->value(0).toString();
    return numbers;
}

} // namespace

class ScanReadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<QTemporaryDir> sources_;
    std::unique_ptr<Connection> db_;

    Connection &db() { return *db_; }
    QString source(const QString &name) const { return sources_->filePath(name); }

    // Document `number` with the file at `file` attached, as a restore or a register
    // move leaves it: the file in the register, nothing read of it yet.
    void addWithScan(const QString &number, const QString &file)
    {
        addDocument(db(), {number, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("某单位"),
                           QStringLiteral("R"), QStringLiteral("标题") + number});
        const QString stored = storedPathOf(number);
        if (records::ScanStore *store = db().scans()) {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(store->put(stored, in, QStringLiteral("admin")));
        } else {
            QVERIFY(QFile::rename(file, Attachments::diskPathOf(stored)));
        }
        QVERIFY(bool(Documents::setStoredPath(db(), number, stored)));
    }
    QString drawnPage(const QString &name)
    {
        const QString at = source(name);
        return DrawnPage::writePicture(DrawnPage::draw(0.5, 0.002), at, "PNG") ? at : QString();
    }
    // Reads what is due until nothing readable is left.
    void readAll()
    {
        QLabel status;
        ScanReading reading(&status);
        QSignalSpy idle(&reading, &ScanReading::idle);
        reading.wake();
        QVERIFY(idle.wait(kReadingLimit));
        QCOMPARE(status.text(), QString());
    }
    State stateOf(const QString &number)
    {
        const auto r = ScanTexts::find(db(), storedPathOf(number));
        return r ? r->state : State(0);
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<FakeServices>();
        sources_ = std::make_unique<QTemporaryDir>();
        resetSession();
        session().UserName = QStringLiteral("admin");
        db_ = std::make_unique<Connection>();
        QVERIFY(RecordStore::connect(*db_));
    }
    void cleanup()
    {
        db_.reset();
        services_.reset();
        folder_.reset();
        sources_.reset();
    }

    // The table is the engine's: laid out with the register, listed by no window.
    void tableIsTheEngines()
    {
        QVERIFY(!db().tables().contains(ScanTextTable::name()));
        QVERIFY(db().tables().contains(QStringLiteral("收文登记表")));
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(0));
    }

    // A drawn page uploaded through the register window is read after its 保存, and a
    // phrase of it finds the document in the views of the documents alone.
    void textKeptAfterUpload()
    {
        RegisterWindow window;
        window.编辑框_来文单位->setText(QStringLiteral("省应急管理厅"));
        window.编辑框_来文字号->setText(QStringLiteral("应急[2026]1号"));
        window.编辑框_来文标题->setPlainText(QStringLiteral("春节安全生产"));
        window.编辑框_文件路径->setText(drawnPage(QStringLiteral("page.png")));
        window.按钮_上传文件->click();
        window.按钮_保存->click();
        const QString stored = QStringLiteral("\\file\\202600001-应急[2026]1号.png");
        QCOMPARE(Documents::find(db(), QStringLiteral("202600001"))->storedPath(), stored);
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(1));
        readAll();
        const auto kept = ScanTexts::find(db(), stored);
        QVERIFY(kept);
        QCOMPARE(kept->state, State::Read);
        QCOMPARE(kept->pages, 1);
        QVERIFY2(kept->text.contains(kPhrase), qPrintable(kept->text));
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(0));
        for (int view : {int(ListView::AllDocuments), int(ListView::NewlyRegistered)}) {
            QCOMPARE(foundInScans(db(), view, kPhrase), QStringList{QStringLiteral("202600001")});
            QCOMPARE(foundInScans(db(), view, QStringLiteral("没有的词")), QStringList());
            QCOMPARE(foundInScans(db(), view, QStringLiteral("隐患%排查")), QStringList()); // % is a letter here
        }
        QCOMPARE(foundInScans(db(), ListView::Archived, kPhrase), QStringList());
    }

    // Files that cannot be read are marked and never read again; the rest of the queue
    // goes on, newest document first.
    void badFilesAreMarkedAndTheQueueGoesOn()
    {
        struct Case {
            const char *number;
            QByteArray bytes;
            qint64 size; // grown to this (sparse) when larger
            State state;
        };
        const QVector<Case> cases = {
            {"202600001", QByteArray("%PDF-1.7\n1 0 obj\n<<"), 0, State::Unreadable}, // a damaged PDF
            {"202600002", QByteArray("这不是扫描件，名字却说它是 .png"), 0, State::Unreadable},
            {"202600003", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(4000, '\x7f'), 0, State::Unreadable},
            {"202600004", QByteArray("%PDF-1.4\n"), qint64(200) << 20, State::Unreadable}, // 200 MB of nothing
        };
        for (const Case &c : cases) {
            const QString at = source(QString::fromLatin1(c.number));
            QVERIFY(placeFile(at, c.bytes) == at);
            if (c.size > c.bytes.size())
                QVERIFY(QFile::resize(at, c.size));
            addWithScan(QString::fromLatin1(c.number), at);
        }
        const QString longPdf = source(QStringLiteral("long.pdf"));
        QImage blank(200, 280, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(DrawnPage::writePicturePdf(blank, longPdf, 500));
        addWithScan(QStringLiteral("202600005"), longPdf);
        addWithScan(QStringLiteral("202600006"), drawnPage(QStringLiteral("good.png")));
        QCOMPARE(ScanTexts::due(db(), 10),
                 (QStringList{storedPathOf(QStringLiteral("202600006")), storedPathOf(QStringLiteral("202600005")), storedPathOf(QStringLiteral("202600004")),
                              storedPathOf(QStringLiteral("202600003")), storedPathOf(QStringLiteral("202600002")), storedPathOf(QStringLiteral("202600001"))}));

        readAll();
        for (const Case &c : cases)
            QCOMPARE(stateOf(QString::fromLatin1(c.number)), c.state);
        QCOMPARE(stateOf(QStringLiteral("202600005")), State::ReadCut); // 500 pages: the first ones recognised
        QCOMPARE(ScanTexts::find(db(), storedPathOf(QStringLiteral("202600005")))->pages, ScanText::kMostRecognisedPages);
        QCOMPARE(stateOf(QStringLiteral("202600006")), State::Read);
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(0));
    }

    // A new upload under a stored path that was read makes it due; the new file is read.
    void reuploadMakesTheTextDue()
    {
        const QString damaged = source(QStringLiteral("damaged.dat"));
        QVERIFY(placeFile(damaged, "%PDF-1.7\n1 0 obj\n<<") == damaged);
        addWithScan(QStringLiteral("202600001"), damaged);
        readAll();
        QCOMPARE(stateOf(QStringLiteral("202600001")), State::Unreadable);
        readAll(); // never read again
        QCOMPARE(stateOf(QStringLiteral("202600001")), State::Unreadable);

        const QString better = source(QStringLiteral("better.dat")); // a PDF with its text layer
        QVERIFY(DrawnPage::writeTextPdf(better));
        Attachments reupload;
        QVERIFY(reupload.upload(better, QStringLiteral("202600001"), QStringLiteral("R"), db()));
        const QString stored = reupload.pathToStore(QStringLiteral("202600001"), db());
        QCOMPARE(stored, storedPathOf(QStringLiteral("202600001")));
        QVERIFY(reupload.place(stored, db(), QStringLiteral("202600001"), stored));
        QVERIFY(!ScanTexts::find(db(), stored));
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(1));
        readAll();
        const auto kept = ScanTexts::find(db(), stored);
        QVERIFY(kept);
        QCOMPARE(kept->state, State::Read);
        QVERIFY(kept->text.contains(kPhrase));
    }

    // A scan uploaded again while the one before is being read: the text kept is the new
    // scan's (a blank page: none), never the one that was replaced (six pages of text).
    void scanReplacedWhileReadIsReadAgain()
    {
        const QString pages = source(QStringLiteral("pages.pdf"));
        QVERIFY(DrawnPage::writePicturePdf(DrawnPage::draw(0, 0), pages, 6));
        addWithScan(QStringLiteral("202600001"), pages);
        const QString blank = source(QStringLiteral("blank.dat")); // the same stored path as the old scan
        QImage white(600, 800, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(blank, "PNG"));
        QLabel status;
        ScanReading reading(&status);
        reading.wake();
        QTRY_VERIFY(reading.reading());
        QTest::qWait(1000); // the reader is at the old scan's pages
        Attachments reupload;
        QVERIFY(reupload.upload(blank, QStringLiteral("202600001"), QStringLiteral("R"), db()));
        const QString stored = reupload.pathToStore(QStringLiteral("202600001"), db());
        QCOMPARE(stored, storedPathOf(QStringLiteral("202600001")));
        QVERIFY(reupload.place(stored, db(), QStringLiteral("202600001"), stored));
        reading.wake();
        QTRY_VERIFY_WITH_TIMEOUT(ScanTexts::dueCount(db()) == std::optional<int>(0) && !reading.reading(),
                                 kReadingLimit);
        const auto kept = ScanTexts::find(db(), stored);
        QVERIFY(kept);
        QCOMPARE(kept->state, State::Read);
        QVERIFY2(kept->text.trimmed().isEmpty(), qPrintable(kept->text));
    }

    // Documents a restore brings back have no reading yet: they are read as the scans of
    // an older register are, after the next start.
    void restoredScansAreRead()
    {
        addWithScan(QStringLiteral("202600005"), drawnPage(QStringLiteral("kept.png")));
        const QString backup = source(QStringLiteral("backup.mdb"));
        QCOMPARE(Backup::copy(db(), Settings::databasePassword(), backup), Backup::Result::Done);
        Documents::emptyRegister(db(), [](int, const QString &, bool emptied) { QVERIFY(emptied); });
        readAll();
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(0));

        QCOMPARE(Restore::run(backup, db(), Settings::databasePassword()).status, Restore::Status::Done);
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(1));
        readAll();
        QCOMPARE(stateOf(QStringLiteral("202600005")), State::Read);
        QCOMPARE(foundInScans(db(), ListView::AllDocuments, kPhrase), QStringList{QStringLiteral("202600005")});
    }

    // Without the recognition data nothing is marked: every scan stays due for a later start.
    void missingRecognitionDataLeavesTheQueueDue()
    {
        addWithScan(QStringLiteral("202600001"), drawnPage(QStringLiteral("a.png")));
        addWithScan(QStringLiteral("202600002"), drawnPage(QStringLiteral("b.png")));
        const QByteArray had = qgetenv("TESSDATA_PREFIX");
        qputenv("TESSDATA_PREFIX", sources_->path().toUtf8()); // holds no recognition data
        readAll();
        had.isEmpty() ? qunsetenv("TESSDATA_PREFIX") : qputenv("TESSDATA_PREFIX", had);
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(2));
        QVERIFY(!ScanTexts::find(db(), storedPathOf(QStringLiteral("202600002"))));
    }

    // Going away while a scan is read ends its reader at once; the scan stays due.
    void closingWhileReadingLosesNothing()
    {
        const QString longPdf = source(QStringLiteral("pictures.pdf"));
        QVERIFY(DrawnPage::writePicturePdf(DrawnPage::draw(0, 0), longPdf, 20));
        addWithScan(QStringLiteral("202600001"), longPdf);
        {
            QLabel status;
            ScanReading reading(&status);
            reading.wake();
            QTest::qWait(2000); // the reader is at its pages
            QVERIFY(reading.reading());
        }
        // Waited for, the reader would have kept its 20 pages' text.
        QCOMPARE(ScanTexts::dueCount(db()), std::optional<int>(1));
        QVERIFY(!ScanTexts::find(db(), storedPathOf(QStringLiteral("202600001"))));
    }

    // The main window reads the scans after sign-in, says how many are left, and its
    // search item 附件内容 finds a document by a phrase of its drawn page.
    void mainWindowFindsAPhraseOfTheScan()
    {
        addWithScan(QStringLiteral("202600001"), drawnPage(QStringLiteral("one.png")));
        addWithScan(QStringLiteral("202600002"), drawnPage(QStringLiteral("two.png")));
        addDocument(db(), {QStringLiteral("202600003"), QStringLiteral("新登记"), QStringLiteral("2026-01-05"),
                           QStringLiteral("某单位"), QStringLiteral("R"), kPhrase}); // the phrase in its title only
        MainWindow w;
        services_->onModal = signInAsAdmin;
        QVERIFY(w.startUp());
        auto *status = w.findChild<QLabel *>(QStringLiteral("透明标签_附件文字"));
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), ScanReading::leftText(1), kReadingLimit);
        QTRY_COMPARE_WITH_TIMEOUT(ScanTexts::dueCount(db()), std::optional<int>(0), kReadingLimit);
        QTRY_COMPARE(status->text(), QString());

        Main::组合框_查询字段(w)->setCurrentText(QStringLiteral("附件内容"));
        QCOMPARE(Main::组合框_查询字段(w)->currentText(), QStringLiteral("附件内容"));
        Main::编辑框_关键词(w)->setText(kPhrase);
        Main::按钮_关键词查询(w)->click();
        QTRY_COMPARE(documentsShown(w), (QStringList{QStringLiteral("202600001"), QStringLiteral("202600002")}));
    }

private:
    static QStringList documentsShown(MainWindow &w);
};

QStringList ScanReadingTest::documentsShown(MainWindow &w)
{
    QStringList numbers;
    auto *grid = Main::documentGrid(w)->grid();
    for (int r = 0; r < grid->rowCount(); ++r)
        numbers << grid->cell(r, 1);
    return numbers;
}

QTEST_MAIN(ScanReadingTest)
#include "tst_scan_reading.moc"
