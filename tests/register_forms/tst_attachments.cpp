// Attachments: the stored name of an upload, the uploads that must fail without
// touching the pending path or leaving file/, and opening the attachment of the
// current document.
#include "form_support.h"

#include "register/attachments.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

const QString kUploaded = QStringLiteral("上传成功，请保存所登记的信息！");
const QString kFailed = QStringLiteral("文件上传失败！");

QString makeFile(const QString &path, const QByteArray &content = "content")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo &i : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        names << i.fileName();
    names.sort();
    return names;
}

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

} // namespace

class AttachmentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<QTemporaryDir> sources_;

    QString fileFolder() const { return folder_->path() + QStringLiteral("/file"); }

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
        services_.reset();
        folder_.reset();
        sources_.reset();
    }

    void naming_data()
    {
        QTest::addColumn<QString>("source"); // relative to a folder of sources
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stored");
        QTest::newRow("last dot decides") << "scan/a.b.pdf" << "XYZ" << "\\file\\202600001-XYZ.pdf";
        QTest::newRow("no reference yet") << "a.pdf" << "" << "\\file\\202600001-.pdf";
        QTest::newRow("no extension") << "scan/noext" << "XYZ" << "\\file\\202600001-XYZ";
        QTest::newRow("Chinese reference") << "b.doc" << "XYZ〔2026〕3号" << "\\file\\202600001-XYZ〔2026〕3号.doc";
        QTest::newRow("quote in reference") << "c.pdf" << "O'Neil" << "\\file\\202600001-O'Neil.pdf";
    }
    void naming()
    {
        QFETCH(QString, source);
        QFETCH(QString, reference);
        QFETCH(QString, stored);
        const QString path = makeFile(sources_->filePath(source), "scan bytes");
        Attachments a;
        QVERIFY(a.upload(path, QStringLiteral("202600001"), reference));
        QCOMPARE(a.pending(), stored);
        QCOMPARE(services_->texts(), QStringList{kUploaded});
        QFile copy(folder_->path() + QStringLiteral("/file/") + stored.mid(6));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("scan bytes"));
    }

    void uploadReplacesAnEarlierCopy()
    {
        Attachments a;
        QVERIFY(a.upload(makeFile(sources_->filePath("first.pdf"), "first"), "202600001", "R"));
        QVERIFY(a.upload(makeFile(sources_->filePath("second.pdf"), "second"), "202600001", "R"));
        QFile copy(fileFolder() + QStringLiteral("/202600001-R.pdf"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("second"));
        QCOMPARE(filesUnder(fileFolder()), QStringList{QStringLiteral("202600001-R.pdf")});
    }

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
        QTest::newRow("dot only in a folder name") << "my.docs/scan" << "R" << false;
    }
    void failedUploadChangesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, reference);
        QFETCH(bool, removeFolder);
        Attachments a;
        QVERIFY(a.upload(makeFile(sources_->filePath("earlier.pdf")), "202600001", "OLD"));
        const QString before = a.pending();
        services_->messages.clear();
        if (removeFolder)
            QVERIFY(QDir(fileFolder()).removeRecursively());
        const QStringList programFiles = filesUnder(folder_->path());
        const QStringList attachmentFiles = filesUnder(fileFolder());

        const QString path = source == "-" ? sources_->filePath("missing.pdf") : makeFile(sources_->filePath(source));
        QVERIFY(!a.upload(path, "202600001", reference));
        QCOMPARE(services_->texts(), QStringList{kFailed});
        QCOMPARE(a.pending(), before);
        QCOMPARE(filesUnder(folder_->path()), programFiles);
        QCOMPARE(filesUnder(fileFolder()), attachmentFiles);
        QVERIFY(!QFileInfo::exists(folder_->path() + QStringLiteral("/data/202600001-..")));
        // The folder is never created by an upload.
        QCOMPARE(QFileInfo::exists(fileFolder()), !removeFolder);
    }

    void noSourceChosen()
    {
        Attachments a;
        QVERIFY(!a.upload(QString(), "202600001", "R"));
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("请先选择要上传的文件！")});
        QVERIFY(a.pending().isEmpty());
    }

    void openCurrentDocument_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("message"); // empty: the file is opened
        const QString missing = QStringLiteral("，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！");
        QTest::newRow("opened") << "202600001" << "\\file\\202600001-R.pdf" << true << "";
        QTest::newRow("older subfolder form") << "202600001" << "\\file\\sub\\202600001-R.pdf" << true << "";
        QTest::newRow("no attachment") << "202600001" << "" << false << "当前记录没上传过对应的文件！";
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
            makeFile(disk);
        session().CurrentDocument = current;
        Attachments::openForCurrentDocument();
        if (message.isEmpty()) {
            QVERIFY(services_->messages.isEmpty());
            QCOMPARE(services_->opened.size(), 1);
            QCOMPARE(QFileInfo(services_->opened.first()).canonicalFilePath(), QFileInfo(disk).canonicalFilePath());
        } else {
            QCOMPARE(services_->texts(), QStringList{message});
            QVERIFY(services_->opened.isEmpty());
        }
    }

    void linkOutOfTheFolderIsNotOpened()
    {
        const QString outside = makeFile(sources_->filePath("secret.txt"));
        QVERIFY(QFile::link(outside, fileFolder() + QStringLiteral("/202600001-R.txt")));
        Attachments::open(QStringLiteral("\\file\\202600001-R.txt"));
        QVERIFY(services_->opened.isEmpty());
        QCOMPARE(services_->messages.size(), 1);
    }
};

QTEST_MAIN(AttachmentsTest)
#include "tst_attachments.moc"
