// Attachments: the stored name of an upload, the uploads that must fail without
// touching the pending path or leaving file/, and opening the attachment of the
// current document.
#include "form_support.h"

#include "register/attachments.h"
#include "register/edit_window.h"
#include "register/register_window.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Messages are compared whole, so both texts must match the program's wording to the last
// character.
const QString kUploaded = QStringLiteral("上传成功，请保存所登记的信息！");
const QString kFailed = QStringLiteral("文件上传失败！");

// One level deep, with folders and hidden files included, so a stray temporary copy shows up too.
// Sorted, so that two listings of an unchanged folder compare equal. A folder that does not exist
// gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo &i : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        names << i.fileName();
    names.sort();
    return names;
}

// Adds a document and then writes its 存放路径 straight into the row. No upload takes part, so a test
// can store paths an upload would not produce, such as \data\sw.mdb.
void setStoredPath(const QString &number, const QString &stored)
{
    Connection db;
    RecordStore::connect(db);
    addDocument(db, {number, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("U"),
                     QStringLiteral("R"), QStringLiteral("T")});
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number));
    rs.setText("存放路径", stored);
    rs.update();
}

// A clerk's register window, filled in and ready to upload its own scan.
struct Clerk {
    QString title;
    QString scan;
    RegisterWindow window;
    // The window member is built before this body runs and gets its number then. Two clerks built
    // with no save in between are therefore both offered 202600001, which the two-clerk tests rely
    // on.
    Clerk(const QString &title, const QString &reference, const QString &scanPath) : title(title), scan(scanPath)
    {
        typeInto(window.编辑框_来文单位, QStringLiteral("省财政厅"));
        typeInto(window.编辑框_来文字号, reference);
        typeInto(window.编辑框_来文标题, title);
    }
    // The path is typed in anew from scan each time, so a test changes the file of the next upload
    // by assigning scan first.
    void upload()
    {
        typeInto(window.编辑框_文件路径, scan);
        window.按钮_上传文件->click();
    }
    void save() { window.按钮_保存->click(); }
};

// Every stored document's 存放路径, keyed by its title.
QHash<QString, QString> storedPathsByTitle()
{
    // Two documents with one title would fall together into one entry, so tests that use this give
    // each document its own title.
    QHash<QString, QString> paths;
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 来文标题,存放路径 from 收文登记表"));
    for (int i = 0, n = rs.recordCount(); i < n; ++i, rs.moveNext())
        paths.insert(rs.text(0), rs.text(1));
    return paths;
}

} // namespace

// Each test function, and each data row of it, runs between init() and cleanup() on a program
// folder, services and sources of its own. Register numbers therefore start again at 202600001 in
// each row.
class AttachmentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<QTemporaryDir> sources_;

    // Opened on first use through uploadConnection() and dropped in cleanup(), so that no test
    // inherits the connection of the one before.
    std::unique_ptr<Connection> uploadConnection_;

    QString fileFolder() const { return folder_->path() + QStringLiteral("/file"); }
    // The connection a window uploads through.
    Connection &uploadConnection()
    {
        if (!uploadConnection_) {
            uploadConnection_ = std::make_unique<Connection>();
            RecordStore::connect(*uploadConnection_);
        }
        return *uploadConnection_;
    }
    // Turns a stored path into a path on disk: \file\202600001-R.pdf becomes the program folder
    // followed by /file/202600001-R.pdf. The argument is a copy because replace() changes the
    // string in place.
    QString diskPath(QString stored) const { return folder_->path() + stored.replace(QLatin1Char('\\'), QLatin1Char('/')); }

    // Each document's stored path names a file holding that clerk's own scan.
    void verifyOwnScans(const QHash<QString, QByteArray> &scanByTitle)
    {
        // A failing check in here leaves only this helper. The test is marked as failed, but the
        // calling function goes on with its next line.
        const QHash<QString, QString> paths = storedPathsByTitle();
        QCOMPARE(paths.size(), scanByTitle.size());
        // Equal sizes at the end mean that no two documents name the same file.
        QSet<QString> distinct;
        for (auto it = scanByTitle.begin(); it != scanByTitle.end(); ++it) {
            const QString stored = paths.value(it.key());
            QVERIFY2(!stored.isEmpty(), qPrintable(it.key()));
            QCOMPARE(fileBytes(diskPath(stored)), it.value());
            distinct.insert(stored);
        }
        QCOMPARE(distinct.size(), scanByTitle.size());
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<FakeServices>();
        sources_ = std::make_unique<QTemporaryDir>();
        resetSession();
    }
    void cleanup()
    {
        // The connection goes first, while the program folder it was opened under still exists.
        uploadConnection_.reset();
        services_.reset();
        folder_.reset();
        sources_.reset();
    }

    // The stored name is the number, a dash, the reference and the source's extension from its
    // last dot on. For scan/a.b.pdf with reference XYZ that is 202600001-XYZ.pdf; the a.b of the
    // source name is dropped.
    void naming_data()
    {
        QTest::addColumn<QString>("source"); // relative to a folder of sources
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stored");
        QTest::newRow("last dot decides") << "scan/a.b.pdf" << "XYZ" << "\\file\\202600001-XYZ.pdf";
        // The dash stays even when there is no reference to follow it.
        QTest::newRow("no reference yet") << "a.pdf" << "" << "\\file\\202600001-.pdf";
        QTest::newRow("no extension") << "scan/noext" << "XYZ" << "\\file\\202600001-XYZ";
        QTest::newRow("Chinese reference") << "b.doc" << "XYZ〔2026〕3号" << "\\file\\202600001-XYZ〔2026〕3号.doc";
        QTest::newRow("quote in reference") << "c.pdf" << "O'Neil" << "\\file\\202600001-O'Neil.pdf";
    }
    // Follows one upload through its three stages: upload() accepts the scan and sets the pending
    // path, pathToStore() gives the path for the row, and place() makes the file appear under that
    // name. Until place() has run, nothing may exist there.
    void naming()
    {
        QFETCH(QString, source);
        QFETCH(QString, reference);
        QFETCH(QString, stored);
        const QString path = placeFile(sources_->filePath(source), "scan bytes");
        Attachments a;
        QVERIFY(a.upload(path, QStringLiteral("202600001"), reference, uploadConnection()));
        QCOMPARE(a.pending(), stored);
        QCOMPARE(services_->texts(), QStringList{kUploaded});
        // The copy takes that name when the row is stored.
        Connection db;
        QVERIFY(RecordStore::connect(db));
        // The number is the one used for the upload, so the path to store equals the pending one.
        // When the number has changed in between, the name follows it, as twoClerks() shows.
        QCOMPARE(a.pathToStore(QStringLiteral("202600001"), db), stored);
        QVERIFY(!QFileInfo::exists(diskPath(stored)));
        QVERIFY(a.place(stored, db, QStringLiteral("202600001"), QString()));
        QFile copy(folder_->path() + QStringLiteral("/file/") + stored.mid(6));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("scan bytes"));
    }

    // Both uploads go through one Attachments object before anything is stored. The later one
    // counts, and the listing at the end proves that the first scan left nothing behind in file/.
    void uploadReplacesAnEarlierCopy()
    {
        Attachments a;
        QVERIFY(a.upload(placeFile(sources_->filePath("first.pdf"), "first"), "202600001", "R", uploadConnection()));
        QVERIFY(a.upload(placeFile(sources_->filePath("second.pdf"), "second"), "202600001", "R", uploadConnection()));
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(a.place(a.pathToStore("202600001", db), db, "202600001", QString()));
        QFile copy(fileFolder() + QStringLiteral("/202600001-R.pdf"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("second"));
        QCOMPARE(filesUnder(fileFolder()), QStringList{QStringLiteral("202600001-R.pdf")});
    }

    // In the first four rows the reference cannot become part of a file name: it holds a separator
    // or consists of dots. The others fail on the source or on the missing folder.
    void failedUploadChangesNothing_data()
    {
        QTest::addColumn<QString>("source"); // relative to the sources; "-" for a missing file
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("removeFolder");
        QTest::newRow("slash in reference") << "a.pdf" << "财/3号" << false;
        QTest::newRow("backslash in reference") << "a.pdf" << "财\\3号" << false;
        QTest::newRow("step up in reference") << "a.pdf" << "..\\..\\data" << false;
        QTest::newRow("dots alone") << "a.pdf" << ".." << false;
        QTest::newRow("missing source") << "-" << "R" << false;
        QTest::newRow("no file folder") << "a.pdf" << "R" << true;
        // The file itself has no extension. Taken from the last dot, the ending would be
        // docs/scan, which has a slash in it. The "no extension" row of naming_data() has no such
        // dot and succeeds.
        QTest::newRow("dot only in a folder name") << "my.docs/scan" << "R" << false;
    }
    void failedUploadChangesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, reference);
        QFETCH(bool, removeFolder);
        Attachments a;
        // A good upload comes first, so that there is a pending path the failing one could damage.
        // With an empty path before and after, the comparison would prove little.
        QVERIFY(a.upload(placeFile(sources_->filePath("earlier.pdf"), "content"), "202600001", "OLD", uploadConnection()));
        const QString before = a.pending();
        // The good upload has already shown its success message; without this the comparison with
        // kFailed alone would not hold.
        services_->messages.clear();
        if (removeFolder)
            QVERIFY(QDir(fileFolder()).removeRecursively());
        // Listed after the folder may have been removed, so the removal belongs to the starting
        // state. With file/ gone, its listing is empty both times.
        const QStringList programFiles = filesUnder(folder_->path());
        const QStringList attachmentFiles = filesUnder(fileFolder());

        const QString path = source == "-" ? sources_->filePath("missing.pdf") : placeFile(sources_->filePath(source), "content");
        QVERIFY(!a.upload(path, "202600001", reference, uploadConnection()));
        QCOMPARE(services_->texts(), QStringList{kFailed});
        QCOMPARE(a.pending(), before);
        QCOMPARE(filesUnder(folder_->path()), programFiles);
        QCOMPARE(filesUnder(fileFolder()), attachmentFiles);
        // The listings go one level deep and would miss something new inside data/, the folder the
        // "step up" reference points to.
        QVERIFY(!QFileInfo::exists(folder_->path() + QStringLiteral("/data/202600001-..")));
        // The folder is never created by an upload.
        QCOMPARE(QFileInfo::exists(fileFolder()), !removeFolder);
    }

    // An empty source path has a message of its own, distinct from the one for a failed upload,
    // and leaves nothing pending.
    void noSourceChosen()
    {
        Attachments a;
        QVERIFY(!a.upload(QString(), "202600001", "R", uploadConnection()));
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("请先选择要上传的文件！")});
        QVERIFY(a.pending().isEmpty());
    }

    // Two clerks on one register, both offered 202600001, upload and save in every
    // order: a: clerk A, b: clerk B; U upload, S save, R upload again.
    void twoClerks_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("referenceB");
        const QString same = QStringLiteral("财办〔2026〕7号");
        QTest::newRow("A saved before B uploads") << "aU aS bU bS" << same;
        QTest::newRow("B uploads before A saves") << "aU bU aS bS" << same;
        QTest::newRow("B uploads and saves first") << "aU bU bS aS" << same;
        QTest::newRow("B uploads first, A saves first") << "bU aU aS bS" << same;
        // A's save takes 202600001 between B's two uploads. B's save must then store 202600002
        // with the second scan, not the first one uploaded under the old number.
        QTest::newRow("B uploads twice around A's save") << "bU aU aS bR bS" << same;
        // Here the file names would differ even under one number, yet the document saved second
        // must still move on to 202600002.
        QTest::newRow("other references") << "aU bU aS bS" << QStringLiteral("财办〔2026〕8号");
    }
    void twoClerks()
    {
        QFETCH(QString, steps);
        QFETCH(QString, referenceB);
        // The three scans differ in content, so the bytes found on disk tell which upload ended up
        // under which document.
        const QString scanA = placeFile(sources_->filePath("src-A.pdf"), "scan of A");
        const QString scanB = placeFile(sources_->filePath("src-B.pdf"), "scan of B");
        const QString scanB2 = placeFile(sources_->filePath("src-B2.pdf"), "second scan of B");
        Clerk a(QStringLiteral("甲"), QStringLiteral("财办〔2026〕7号"), scanA);
        Clerk b(QStringLiteral("乙"), referenceB, scanB);
        QCOMPARE(a.window.编辑框_登记号->text(), QStringLiteral("202600001"));
        QCOMPARE(b.window.编辑框_登记号->text(), QStringLiteral("202600001"));
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            Clerk &c = step[0] == QLatin1Char('a') ? a : b;
            // R only swaps the scan. It is not S, so the step then goes on to upload() below like
            // a U.
            if (step[1] == QLatin1Char('R'))
                c.scan = scanB2;
            if (step[1] == QLatin1Char('S'))
                c.save();
            else
                c.upload();
        }
        verifyOwnScans({{QStringLiteral("甲"), "scan of A"},
                        {QStringLiteral("乙"), steps.contains("bR") ? "second scan of B" : "scan of B"}});
        // The one saved first keeps the number offered; the other moved on and took its scan along.
        QCOMPARE(storedPathsByTitle().value(steps.indexOf("aS") < steps.indexOf("bS") ? "乙" : "甲"),
                 QStringLiteral("\\file\\202600002-") +
                     (steps.indexOf("aS") < steps.indexOf("bS") ? referenceB : QStringLiteral("财办〔2026〕7号")) +
                     QStringLiteral(".pdf"));
    }

    // The second clerk in a process of its own registers while the first clerk's form
    // is open, before or after the first clerk's upload.
    void twoProcesses_data()
    {
        QTest::addColumn<bool>("uploadFirst");
        QTest::newRow("B registers after A uploaded") << true;
        QTest::newRow("B registers before A uploads") << false;
    }
    void twoProcesses()
    {
        QFETCH(bool, uploadFirst);
        const QString reference = QStringLiteral("财办〔2026〕7号");
        // A's window must be open before the other process starts; otherwise A would be offered
        // the next number and there would be no clash.
        Clerk a(QStringLiteral("甲"), reference, placeFile(sources_->filePath("src-A.pdf"), "scan of A"));
        QCOMPARE(a.window.编辑框_登记号->text(), QStringLiteral("202600001"));
        if (uploadFirst)
            a.upload();
        QProcess b;
        // The path of the helper program is set by the build. The arguments are in the order it
        // reads them: program folder, scan, reference, title.
        b.start(QStringLiteral(CLERK_PROGRAM),
                {folder_->path(), placeFile(sources_->filePath("src-B.pdf"), "scan of B"), reference, QStringLiteral("乙")});
        QVERIFY(b.waitForFinished(60000));
        QCOMPARE(b.exitCode(), 0);
        const QStringList said = QString::fromLocal8Bit(b.readAllStandardOutput()).split(QLatin1Char('\n'));
        // B keeps 202600001 even when A has uploaded before: an upload reserves no number, a save
        // does.
        QCOMPARE(said.value(0), QStringLiteral("202600001"));
        QCOMPARE(said.value(1), kUploaded);
        if (!uploadFirst)
            a.upload();
        a.save();
        QCOMPARE(a.window.编辑框_登记号->text(), QStringLiteral("202600002"));
        verifyOwnScans({{QStringLiteral("甲"), "scan of A"}, {QStringLiteral("乙"), "scan of B"}});
    }

    // A re-upload replaces the document's own file: in the register window after a
    // save and 修改, and in the edit window of a stored document.
    void reuploadReplacesOwnFile()
    {
        Clerk a(QStringLiteral("甲"), QStringLiteral("R"), placeFile(sources_->filePath("first.pdf"), "first"));
        a.upload();
        a.save();
        // Saving locks the form; 修改 opens it again for the same document, so the next save
        // corrects that document and adds none.
        a.window.按钮_修改->click();
        a.scan = placeFile(sources_->filePath("second.pdf"), "second");
        a.upload();
        a.save();
        verifyOwnScans({{QStringLiteral("甲"), "second"}});
        // No "(2)" here: the name is taken, but by this document's own file, which may be
        // replaced.
        QCOMPARE(storedPathsByTitle().value("甲"), QStringLiteral("\\file\\202600001-R.pdf"));

        EditWindow e(QStringLiteral("202600001"));
        typeInto(e.编辑框_文件路径, placeFile(sources_->filePath("third.pdf"), "third"));
        e.按钮_上传文件->click();
        e.按钮_保存->click();
        verifyOwnScans({{QStringLiteral("甲"), "third"}});
        QCOMPARE(storedPathsByTitle().value("甲"), QStringLiteral("\\file\\202600001-R.pdf"));
        // Three uploads and three saves leave a single file.
        QCOMPARE(filesUnder(fileFolder()), QStringList{"202600001-R.pdf"});
    }

    // A file that another document's 存放路径 already names (an older registration's) is
    // never replaced: the new copy gets "(2)" in its name.
    void nameOfAnotherDocumentIsKept()
    {
        // The older document has another number than the one in its file's name, so the clash can
        // be found from its 存放路径 but not from its 登记号.
        setStoredPath(QStringLiteral("202500077"), QStringLiteral("\\file\\202600001-R.pdf"));
        placeFile(fileFolder() + QStringLiteral("/202600001-R.pdf"), "older document");
        Clerk a(QStringLiteral("甲"), QStringLiteral("R"), placeFile(sources_->filePath("a.pdf"), "scan of A"));
        // 202500077 does not move the numbers of 2026 on, so A's upload wants exactly the name
        // that is taken.
        QCOMPARE(a.window.编辑框_登记号->text(), QStringLiteral("202600001"));
        a.upload();
        a.save();
        QCOMPARE(storedPathsByTitle().value("甲"), QStringLiteral("\\file\\202600001-R(2).pdf"));
        QCOMPARE(fileBytes(diskPath("\\file\\202600001-R(2).pdf")), QByteArray("scan of A"));
        QCOMPARE(fileBytes(fileFolder() + QStringLiteral("/202600001-R.pdf")), QByteArray("older document"));
    }

    // The stored path belongs to 202600001 in each row, while current is the document the user has
    // selected. A path that leads out of file/ gets the same message as a missing file, with the
    // path quoted as stored.
    void openCurrentDocument_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("message"); // empty: the file is opened
        const QString missing = QStringLiteral("，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！");
        QTest::newRow("opened") << "202600001" << "\\file\\202600001-R.pdf" << true << "";
        // The file may lie deeper than file/ itself, as long as it stays below it.
        QTest::newRow("older subfolder form") << "202600001" << "\\file\\sub\\202600001-R.pdf" << true << "";
        QTest::newRow("no attachment") << "202600001" << "" << false << "当前记录没上传过对应的文件！";
        // Path and file are both there, but with no document selected nothing may be opened.
        QTest::newRow("nothing selected") << "" << "\\file\\202600001-R.pdf" << true << "当前记录没上传过对应的文件！";
        QTest::newRow("file removed by hand") << "202600001" << "\\file\\202600001-R.pdf" << false
                                              << "当前记录对应的文件路径为：\\file\\202600001-R.pdf" + missing;
        QTest::newRow("outside file folder") << "202600001" << "\\file\\..\\data\\sw.mdb" << false
                                             << "当前记录对应的文件路径为：\\file\\..\\data\\sw.mdb" + missing;
        QTest::newRow("not under file") << "202600001" << "\\data\\sw.mdb" << false
                                        << "当前记录对应的文件路径为：\\data\\sw.mdb" + missing;
    }
    void openCurrentDocument()
    {
        QFETCH(QString, current);
        QFETCH(QString, stored);
        QFETCH(bool, fileThere);
        QFETCH(QString, message);
        setStoredPath(QStringLiteral("202600001"), stored);
        QString disk = stored;
        disk.replace(QLatin1Char('\\'), QLatin1Char('/'));
        disk = folder_->path() + disk;
        if (fileThere)
            placeFile(disk, "content");
        Attachments::openForDocument(current);
        if (message.isEmpty()) {
            QVERIFY(services_->messages.isEmpty());
            QCOMPARE(services_->opened.size(), 1);
            // Canonical paths are compared because the temporary folder may itself be reached
            // through a link, and one file would then have two spellings.
            QCOMPARE(QFileInfo(services_->opened.first()).canonicalFilePath(), QFileInfo(disk).canonicalFilePath());
        } else {
            QCOMPARE(services_->texts(), QStringList{message});
            QVERIFY(services_->opened.isEmpty());
        }
    }

    // The stored path is an ordinary one directly in file/. That it leads elsewhere shows only
    // when the link is followed.
    void linkOutOfTheFolderIsNotOpened()
    {
        const QString outside = placeFile(sources_->filePath("secret.txt"), "content");
        QVERIFY(QFile::link(outside, fileFolder() + QStringLiteral("/202600001-R.txt")));
        Attachments::open(uploadConnection(), QStringLiteral("\\file\\202600001-R.txt"));
        QVERIFY(services_->opened.isEmpty());
        QCOMPARE(services_->messages.size(), 1);
    }
};

// The tests build real windows, so they need an application object with widgets.
QTEST_MAIN(AttachmentsTest)
#include "tst_attachments.moc"
