// The edit window: it loads the current document, saves corrections without touching
// its state, keeps what must be kept (archive date, attachment) and follows the lock
// pattern 保存 / 修改.
#include "form_support.h"

#include "session/main_list.h"
#include "platform/numeric_edit.h"
#include "platform/refill_combo_box.h"
#include "records/text/date_text.h"
#include "register/edit_window.h"
#include "register/register_window.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Differs from 202600001, the number the register window gives to the first document of an empty
// register.
const QString kNumber = QStringLiteral("202600007");

// A document moved on to circulation and archived on 1 February 2026, with an attachment.
void addArchivedDocument()
{
    // Only the row is made. The attachment it names does not exist on disk unless a test writes
    // it.
    Connection db;
    RecordStore::connect(db);
    addDocument(db, {kNumber, QStringLiteral("传阅中"), QStringLiteral("2026-01-20"), QStringLiteral("市教育局"),
                     QStringLiteral("教字〔2026〕7号"), QStringLiteral("原标题"), 2, 0, QStringLiteral("秘密"),
                     QStringLiteral("特急"), QStringLiteral("A-001"), QStringLiteral("三号柜"),
                     QStringLiteral("李华"), QStringLiteral("2026-02-01")});
    // 存放路径 and 拟办意见 are not among the values handed to addDocument(), so they are written into the
    // row afterwards.
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(kNumber));
    rs.setText("存放路径", QStringLiteral("\\file\\202600007-old.pdf"));
    rs.setText("拟办意见", QStringLiteral("请办公室阅"));
    rs.update();
}

// True when each field listed is in the state asked for. allEnabled(w, false) therefore means that
// all of them are locked, which is more than allEnabled(w, true) being false. 登记号 and 文件路径 are
// left out.
bool allEnabled(EditWindow &w, bool enabled)
{
    for (QWidget *c : QList<QWidget *>{w.编辑框_登记人, w.编辑框_来文时间, w.日期框_来文时间, w.编辑框_发文时间,
                                       w.日期框_发文时间, w.编辑框_来文单位, w.组合框_来文单位, w.编辑框_来文字号,
                                       w.组合框_来源途径, w.编辑框_来文份数, w.编辑框_来文页数, w.组合框_秘级,
                                       w.组合框_缓急程度, w.编辑框_来文标题, w.编辑框_来文摘要, w.编辑框_附件说明,
                                       w.编辑框_拟办意见, w.编辑框_存档时间, w.日期框_存档时间, w.编辑框_存档编号,
                                       w.编辑框_存档人, w.编辑框_存档位置})
        if (c->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace

class EditWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FakeServices> services_;
    int refreshes_ = 0;

private slots:
    void init()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<FakeServices>();
        // This is the "today" of the windows: a document registered in a test gets 2026年3月5日 as
        // its 来文时间.
        services_->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 20, 0));
        resetSession();
        // Set after resetSession(), which would otherwise undo it.
        session().UserName = QStringLiteral("王明");
        refreshes_ = 0;
        MainList::setRefresher([this] { ++refreshes_; });
    }
    void cleanup()
    {
        // The refresher refers to this object and its counter, so it is taken away again after
        // each test.
        MainList::setRefresher(nullptr);
        services_.reset();
        folder_.reset();
    }

    // Stored dates are shown without leading zeros: 2026-01-20 as 2026年1月20日. A stored 0 is shown
    // as 0 and not as an empty field.
    void loadsEveryField()
    {
        addArchivedDocument();
        EditWindow w(kNumber);
        QCOMPARE(w.windowTitle(), QStringLiteral("信息修改"));
        QCOMPARE(w.size(), QSize(615, 581));
        QCOMPARE(w.编辑框_登记号->text(), kNumber);
        QCOMPARE(w.编辑框_来文时间->text(), QStringLiteral("2026年1月20日"));
        QCOMPARE(w.编辑框_来文单位->text(), QStringLiteral("市教育局"));
        QCOMPARE(w.编辑框_来文份数->text(), QStringLiteral("2"));
        QCOMPARE(w.编辑框_来文页数->text(), QStringLiteral("0"));
        QCOMPARE(w.组合框_秘级->currentText(), QStringLiteral("秘密"));
        QCOMPARE(w.组合框_缓急程度->currentText(), QStringLiteral("特急"));
        QCOMPARE(w.编辑框_来文标题->toPlainText(), QStringLiteral("原标题"));
        QCOMPARE(w.编辑框_拟办意见->toPlainText(), QStringLiteral("请办公室阅"));
        QCOMPARE(w.编辑框_存档时间->text(), QStringLiteral("2026年2月1日"));
        QCOMPARE(w.编辑框_存档编号->text(), QStringLiteral("A-001"));
        QCOMPARE(w.编辑框_存档人->text(), QStringLiteral("李华"));
        QCOMPARE(w.编辑框_存档位置->text(), QStringLiteral("三号柜"));
        // The row holds \file\202600007-old.pdf; the window shows the full path on disk with
        // forward slashes.
        QCOMPARE(w.编辑框_文件路径->text(), folder_->path() + QStringLiteral("/file/202600007-old.pdf"));
        QVERIFY(w.编辑框_文件路径->isReadOnly());
        // The window opens ready for editing, so it starts with 保存 enabled and 修改 disabled.
        QVERIFY(!w.按钮_修改->isEnabled());
        QVERIFY(w.按钮_保存->isEnabled());
        QVERIFY(allEnabled(w, true));
    }

    void emptyDatesShowEmpty()
    {
        // Registered with 发文时间 never filled in and 来文份数 left empty.
        {
            // Registering through the window, rather than with addDocument(), stores whatever the
            // program itself writes for fields left empty. The block closes that window before the
            // edit window opens.
            RegisterWindow r;
            typeInto(r.编辑框_来文单位, QStringLiteral("U"));
            typeInto(r.编辑框_来文字号, QStringLiteral("R"));
            typeInto(r.编辑框_来文标题, QStringLiteral("T"));
            r.按钮_保存->click();
        }
        EditWindow w(QStringLiteral("202600001"));
        QCOMPARE(w.编辑框_发文时间->text(), QString());
        QCOMPARE(w.编辑框_存档时间->text(), QString());
        QCOMPARE(w.编辑框_来文时间->text(), QStringLiteral("2026年3月5日"));
        // The number left empty comes back as 0, while an unset date comes back as an empty field.
        QCOMPARE(w.编辑框_来文份数->text(), QStringLiteral("0"));
        QCOMPARE(w.编辑框_文件路径->text(), QString());
    }

    void correctsWithoutChangingState()
    {
        addArchivedDocument();
        EditWindow w(kNumber);
        // Quotes and square brackets have a meaning in SQL; here they must reach the row as plain
        // text.
        typeInto(w.编辑框_来文标题, QStringLiteral("新标题 'x' [y]"));
        // An emptied 发文时间 is stored as the empty date. An emptied 存档时间 behaves differently, see
        // archiveDate_data().
        typeInto(w.编辑框_发文时间, QString());
        typeInto(w.编辑框_来文页数, QStringLiteral("12"));
        typeInto(w.编辑框_拟办意见, QStringLiteral("请分管领导阅"));
        typeInto(w.编辑框_存档位置, QStringLiteral("四号柜"));
        w.组合框_秘级->setEditText(QString());
        w.按钮_保存->click();

        StoredDocument d = storedDocument(kNumber);
        QCOMPARE(d.text("来文标题"), QStringLiteral("新标题 'x' [y]"));
        QCOMPARE(d.date("发文时间"), DateText::emptyDate());
        QCOMPARE(d.integer("来文页数"), 12);
        QCOMPARE(d.text("秘级"), QString());
        QCOMPARE(d.text("拟办意见"), QStringLiteral("请分管领导阅"));
        QCOMPARE(d.text("存档位置"), QStringLiteral("四号柜"));
        // The edit window has no part in the document's progress: the state must be the one set
        // before the window opened.
        QCOMPARE(d.text("处理状态"), QStringLiteral("传阅中"));
        QCOMPARE(d.text("存放路径"), QStringLiteral("\\file\\202600007-old.pdf")); // no upload here
        QCOMPARE(refreshes_, 1);
        QVERIFY(allEnabled(w, false));
        QVERIFY(!w.按钮_保存->isEnabled());
        QVERIFY(w.按钮_修改->isEnabled());

        // A second round in the same window: 修改 unlocks it, and the next save must again correct
        // the same row. The count of one document below shows that nothing was added.
        w.按钮_修改->click();
        QVERIFY(allEnabled(w, true));
        QVERIFY(w.按钮_保存->isEnabled());
        QVERIFY(!w.按钮_修改->isEnabled());
        typeInto(w.编辑框_来文标题, QStringLiteral("第二次"));
        w.按钮_保存->click();
        // d holds what was stored when it was read, so it is read again after the second save.
        d = storedDocument(kNumber);
        QCOMPARE(d.text("来文标题"), QStringLiteral("第二次"));
        QCOMPARE(d.text("处理状态"), QStringLiteral("传阅中"));
        QCOMPARE(documentCount(), 1);
        QCOMPARE(refreshes_, 2);
        // A save that succeeds is silent; the user sees it from the locked fields and the
        // refreshed list.
        QVERIFY(services_->messages.isEmpty());
    }

    void documentGoneMeanwhileIsNotSaved()
    {
        addArchivedDocument();
        EditWindow w(kNumber);
        typeInto(w.编辑框_来文标题, QStringLiteral("改后的标题"));
        {
            // Another workstation deletes the document while the window is open.
            Connection db;
            QVERIFY(RecordStore::connect(db));
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202600007'"));
            QVERIFY(rs.remove(Recordset::CurrentRow));
        }
        // With its row gone, the save must fail and must not add the document again. The main list
        // is not refreshed, and the window stays unlocked with the typed text in place.
        w.按钮_保存->click();
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("登记信息保存失败！")});
        QCOMPARE(documentCount(), 0);
        QCOMPARE(refreshes_, 0);
        QVERIFY(w.按钮_保存->isEnabled()); // still open for another try
        QCOMPARE(w.编辑框_来文标题->toPlainText(), QStringLiteral("改后的标题"));
    }

    // Emptying the field does not erase an archive date, but text that is no date, such as 三月,
    // does: the empty date is stored in its place.
    void archiveDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("stored");
        QTest::newRow("emptied keeps the old date") << "" << DateText::wallClock(QDate(2026, 2, 1));
        QTest::newRow("changed") << "2026年3月2日" << DateText::wallClock(QDate(2026, 3, 2));
        QTest::newRow("no date") << "三月" << DateText::emptyDate();
    }
    void archiveDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, stored);
        addArchivedDocument();
        EditWindow w(kNumber);
        typeInto(w.编辑框_存档时间, typed);
        w.按钮_保存->click();
        QCOMPARE(storedDocument(kNumber).date("存档时间"), stored);
    }

    // Dates in hours the local clock skipped are shown and saved unchanged.
    void skippedLocalHoursSurviveSave_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // UTC skips no hours and serves as the plain case. The other two zones have had clock
        // changes at midnight, so on some days 00:00 did not exist there.
        for (const char *zone : {"UTC", "Asia/Shanghai", "America/Sao_Paulo"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void skippedLocalHoursSurviveSave()
    {
        QFETCH(QByteArray, zone);
        const InTimeZone inZone(zone);
        addArchivedDocument();
        {
            Connection db;
            QVERIFY(RecordStore::connect(db));
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(kNumber));
            // Midnight was skipped in Shanghai on 1 June 1940 and 15 March 1941, and in São Paulo
            // on 4 November 2018. A date turned into local time on its way would come back an hour
            // or a day off.
            rs.setText("来文时间", QStringLiteral("1940-06-01 00:00:00"));
            rs.setText("发文时间", QStringLiteral("2018-11-04 00:00:00"));
            rs.setText("存档时间", QStringLiteral("1941-03-15 00:00:00"));
            QVERIFY(rs.update());
        }
        EditWindow w(kNumber);
        QCOMPARE(w.编辑框_来文时间->text(), QStringLiteral("1940年6月1日"));
        QCOMPARE(w.编辑框_发文时间->text(), QStringLiteral("2018年11月4日"));
        QCOMPARE(w.编辑框_存档时间->text(), QStringLiteral("1941年3月15日"));
        w.按钮_保存->click();
        const StoredDocument d = storedDocument(kNumber);
        // Compared as stored text, so a shift of one hour shows as well as a change of day.
        QCOMPARE(DateText::toStorage(d.date("来文时间")), QStringLiteral("1940-06-01 00:00:00"));
        QCOMPARE(DateText::toStorage(d.date("发文时间")), QStringLiteral("2018-11-04 00:00:00"));
        QCOMPARE(DateText::toStorage(d.date("存档时间")), QStringLiteral("1941-03-15 00:00:00"));

        // Typed in anew, a skipped hour is kept too.
        w.按钮_修改->click();
        // The first part loaded these dates from the row; this one sends them through the parsing
        // of typed text.
        typeInto(w.编辑框_来文时间, QStringLiteral("1941年3月15日"));
        typeInto(w.编辑框_发文时间, QStringLiteral("2017年10月15日"));
        w.按钮_保存->click();
        const StoredDocument again = storedDocument(kNumber);
        QCOMPARE(DateText::toStorage(again.date("来文时间")), QStringLiteral("1941-03-15 00:00:00"));
        QCOMPARE(DateText::toStorage(again.date("发文时间")), QStringLiteral("2017-10-15 00:00:00"));
    }

    void uploadReplacesTheStoredPath()
    {
        addArchivedDocument();
        QTemporaryDir scans;
        const QString scan = scans.filePath(QStringLiteral("new scan.docx"));
        QFile(scan).open(QIODevice::WriteOnly);
        // The answer the file dialog gives when 选择文件 is clicked, so no real dialog opens.
        services_->openFileAnswer = scan;
        EditWindow w(kNumber);
        w.按钮_选择文件->click();
        QCOMPARE(w.编辑框_文件路径->text(), scan);
        w.按钮_上传文件->click();
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("上传成功，请保存所登记的信息！")});
        w.按钮_保存->click();
        // Number, reference and extension make up the new name, and nothing of "new scan" remains.
        // The row changes with 保存; the upload alone leaves only a pending path.
        QCOMPARE(storedDocument(kNumber).text("存放路径"), QStringLiteral("\\file\\202600007-教字〔2026〕7号.docx"));
    }

    // The window shows the stored attachment's own path, so clicking 上传文件 without choosing a file
    // uploads that very file.
    void uploadingTheShownAttachmentKeepsIt()
    {
        addArchivedDocument();
        QFile shown(folder_->path() + QStringLiteral("/file/202600007-old.pdf"));
        QVERIFY(shown.open(QIODevice::WriteOnly));
        shown.write("scan");
        shown.close();
        EditWindow w(kNumber);
        // With the reference "old" the new name is 202600007-old.pdf, the same as the source.
        // Clearing the target before copying would destroy the scan, so its bytes are read back
        // afterwards.
        typeInto(w.编辑框_来文字号, QStringLiteral("old"));
        w.按钮_上传文件->click();
        QCOMPARE(services_->texts(), QStringList{QStringLiteral("上传成功，请保存所登记的信息！")});
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(shown.readAll(), QByteArray("scan"));
    }
};

QTEST_MAIN(EditWindowTest)
#include "tst_edit_window.moc"
