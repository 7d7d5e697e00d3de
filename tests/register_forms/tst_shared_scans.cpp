// One register, two workstations: a scan uploaded at one is opened at the other
// through the main list's 打开文件, and a scan replaced at the other is what the first
// then opens. On the file both workstations share the register folder (a shared
// disk); on a server each has a program folder of its own and its own cache, and the
// scans live on the server alone.
#include "form_support.h"

#include "platform/grid.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "register/edit_window.h"
#include "register/register_window.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString kUploaded = QStringLiteral("上传成功，请保存所登记的信息！");

// A workstation: the program folder it runs from and the user's cache of that machine.
struct Workstation {
    QString folder;
    QString cache;
    void use() const
    {
        Paths::setProgramFolder(folder);
        RegisterLocation::use();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    }
};

} // namespace

class SharedScansTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServices> services_;
    std::unique_ptr<ProgramFolder> first_;
    QTemporaryDir second_, caches_, sources_;
    Workstation a_, b_;

    // Registers a document with `scan` at the workstation in use; its 登记号.
    QString registerWithScan(const QString &reference, const QString &scan)
    {
        RegisterWindow w;
        typeInto(w.编辑框_来文单位, QStringLiteral("省财政厅"));
        typeInto(w.编辑框_来文字号, reference);
        typeInto(w.编辑框_来文标题, QStringLiteral("关于年度预算的通知"));
        typeInto(w.编辑框_文件路径, scan);
        w.按钮_上传文件->click();
        w.按钮_保存->click();
        return w.编辑框_登记号->text();
    }

    // The main window of the workstation in use opens the attachment of `number`
    // through its grid's context menu; the file handed to the desktop, or empty.
    QString openFromMainList(const QString &number)
    {
        services_->opened.clear();
        services_->onModal = signInAsAdmin;
        MainWindow w;
        if (!w.startUp())
            return QStringLiteral("(no start)");
        Main::viewTabs(w)->setCurrentIndex(0);
        const GridModel *rows = Main::documentGrid(w)->grid();
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->cell(r, 1) == number)
                Main::documentGrid(w)->setCurrentIndex(Main::documentGrid(w)->model()->index(r, 2));
        if (w.currentDocument() != number)
            return QStringLiteral("(not listed)");
        for (QAction *action : Main::右键操作功能(w)->actions())
            if (action->text() == QStringLiteral("打开文件"))
                action->trigger();
        return services_->opened.value(0);
    }

private slots:
    void init()
    {
        services_ = std::make_unique<FakeServices>();
        resetSession();
        session().UserName = QStringLiteral("admin");
        first_ = std::make_unique<ProgramFolder>();
        // Each case starts with empty caches.
        const QString caches = caches_.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        a_ = {first_->path(), caches + QStringLiteral("/a")};
        if (testsOnServer()) {
            // A second program folder with the same [postgresql] section, nothing else.
            for (const char *sub : {"data", "ini", "file"})
                QDir(second_.path()).mkpath(QString::fromLatin1(sub));
            QFile::remove(second_.filePath(QStringLiteral("ini/sys.ini")));
            QVERIFY(QFile::copy(first_->path() + QStringLiteral("/ini/sys.ini"), second_.filePath(QStringLiteral("ini/sys.ini"))));
            b_ = {second_.path(), caches + QStringLiteral("/b")};
        } else {
            b_ = {first_->path(), caches + QStringLiteral("/b")}; // the shared register folder
        }
        a_.use();
    }
    void cleanup()
    {
        first_.reset();
        services_.reset();
        qunsetenv("XDG_CACHE_HOME");
    }

    void scanUploadedAtOneOpensAtTheOther()
    {
        const QByteArray firstScan = QByteArray("%PDF-1.4 A's scan ") + QByteArray(3 << 20, 'a') + "end";
        const QString number = registerWithScan(QStringLiteral("财〔2026〕7号"),
                                                placeFile(sources_.filePath(QStringLiteral("scan.pdf")), firstScan));
        QCOMPARE(services_->texts(), QStringList{kUploaded});
        const QString stored = storedDocument(number).text("存放路径");
        QCOMPARE(stored, QStringLiteral("\\file\\") + number + QStringLiteral("-财〔2026〕7号.pdf"));
        if (testsOnServer()) // the scan went to the server, not into A's own folder
            QCOMPARE(filesBelow(a_.folder + QStringLiteral("/file")), QStringList());

        b_.use();
        services_->messages.clear();
        const QString openedAtB = openFromMainList(number);
        QCOMPARE(services_->texts(), QStringList());
        QCOMPARE(fileBytes(openedAtB), firstScan);
        if (testsOnServer())
            QVERIFY2(openedAtB.startsWith(b_.cache + QStringLiteral("/velmora/")), qPrintable(openedAtB));

        // B replaces the scan in 信息修改; A then opens the new one.
        const QByteArray secondScan = "B's corrected scan";
        {
            EditWindow edit(number);
            services_->openFileAnswer = placeFile(sources_.filePath(QStringLiteral("corrected.pdf")), secondScan);
            edit.按钮_选择文件->click();
            edit.按钮_上传文件->click();
            edit.按钮_保存->click();
        }
        QCOMPARE(storedDocument(number).text("存放路径"), stored);
        a_.use();
        services_->messages.clear();
        QCOMPARE(fileBytes(openFromMainList(number)), secondScan);
        QCOMPARE(services_->texts(), QStringList());
        // And B, whose cache still holds the first scan, gets the second too.
        b_.use();
        QCOMPARE(fileBytes(openFromMainList(number)), secondScan);
    }

    // In 信息修改 the path box shows the stored attachment; uploading it again without
    // choosing another file keeps that same file, also where no disk holds it.
    void reuploadOfTheShownAttachment()
    {
        const QByteArray scan = "the scan A uploaded";
        const QString number = registerWithScan(QStringLiteral("R3"), placeFile(sources_.filePath(QStringLiteral("s.pdf")), scan));
        b_.use();
        services_->messages.clear();
        {
            EditWindow edit(number);
            typeInto(edit.编辑框_来文字号, QStringLiteral("R3-更正"));
            edit.按钮_上传文件->click();
            edit.按钮_保存->click();
        }
        QCOMPARE(services_->texts(), QStringList{kUploaded});
        const QString stored = QStringLiteral("\\file\\") + number + QStringLiteral("-R3-更正.pdf");
        QCOMPARE(storedDocument(number).text("存放路径"), stored);
        QCOMPARE(fileBytes(openFromMainList(number)), scan);
        a_.use();
        QCOMPARE(fileBytes(openFromMainList(number)), scan);
    }

    // The cache is only a copy: what another program changed there, or a cache that
    // cannot be written, never stands in for the scan.
    void cacheIsNeverTrusted()
    {
        if (!testsOnServer())
            QSKIP("the file keeps its scans in file/, with no cache");
        const QByteArray scan = "the scan as uploaded";
        const QString number = registerWithScan(QStringLiteral("R1"), placeFile(sources_.filePath(QStringLiteral("s.tif")), scan));
        b_.use();
        const QString cached = openFromMainList(number);
        QCOMPARE(fileBytes(cached), scan);
        placeFile(cached, "changed by another program");
        QCOMPARE(openFromMainList(number), cached);
        QCOMPARE(fileBytes(cached), scan);
        // A cache that cannot be written is named, and nothing is opened.
        QVERIFY(QFile::remove(cached));
        const QString blocked = caches_.filePath(QStringLiteral("not-a-folder"));
        placeFile(blocked, "a file where the cache folder would be");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocked));
        services_->messages.clear();
        QCOMPARE(openFromMainList(number), QString());
        QCOMPARE(services_->messages.size(), 1);
        QVERIFY2(services_->messages[0].text.contains(blocked), qPrintable(services_->messages[0].text));
    }

    // Bytes on the server that do not match what was kept beside them at the upload are
    // refused; a stored path the server has no bytes for is the usual missing file.
    void serverBytesThatDoNotMatch()
    {
        if (!testsOnServer())
            QSKIP("only a register on a server keeps checksums beside its scans");
        const QString number = registerWithScan(QStringLiteral("R2"), placeFile(sources_.filePath(QStringLiteral("s.pdf")), "true bytes"));
        {
            Connection db;
            QVERIFY(RecordStore::connect(db));
            QVERIFY(db.engine()->run(QStringLiteral("UPDATE 收文附件块 SET 内容 = ? WHERE 块号 = 0"),
                                     {QByteArray("false bytes")}));
        }
        b_.use();
        services_->messages.clear();
        QCOMPARE(openFromMainList(number), QString());
        QCOMPARE(services_->messages.size(), 1);
        QVERIFY2(services_->messages[0].text.contains(QStringLiteral("校验值")), qPrintable(services_->messages[0].text));
        QCOMPARE(filesBelow(b_.cache), QStringList()); // nothing half written is left

        {
            Connection db;
            QVERIFY(RecordStore::connect(db));
            QVERIFY(db.engine()->run(QStringLiteral("DELETE FROM 收文附件")));
        }
        services_->messages.clear();
        QCOMPARE(openFromMainList(number), QString());
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("当前记录对应的文件路径为：\\file\\") + number +
                                                 QStringLiteral("-R2.pdf，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！")});
    }
};

QTEST_MAIN(SharedScansTest)
#include "tst_shared_scans.moc"
