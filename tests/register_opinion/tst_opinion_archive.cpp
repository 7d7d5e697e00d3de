// The opinion window and the archive window: their controls, loading the selected
// document, the opinion save with its lock and 修改, the archive save with its
// required number and defaults, the refresh of the main list, and quotes in every text.
#include "session/main_list.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "register/archive_window.h"
#include "register/opinion_window.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Register, stored() and setOpinion() all fall back on this number, so a test that registers
// another one must also pass it to stored().
const QString kDoc = QStringLiteral("202600001");
// Both texts are compared whole against the list of messages shown, so one extra message or one
// changed character fails the test.
const QString kNoOpinion = QStringLiteral("请填写拟办意见后再保存！");
const QString kNoArchiveNumber = QStringLiteral("存档编号必须填写！");

// A program folder with one document under the cursor, a signed-in user, and the
// main list's refreshes counted.
struct Register {
    // Members are destroyed in reverse order: the connection goes before the folder it was opened
    // with, and the fake services go last.
    FakeServices fake;
    ProgramFolder folder;
    Connection db;
    // Raised through a lambda that holds this object's address, so a Register has to stay where it
    // was built and must not be copied or moved.
    int refreshes = 0;
    QString document; // the 登记号 the windows are opened on

    // A test names only what it cares about: the state it starts from, or a number and title with
    // quotes in them. The other fields are fixed, and controls_data() expects the same reference,
    // unit and title in the window headers.
    explicit Register(const QString &number = kDoc, const QString &state = QStringLiteral("新登记"),
                      const QString &title = QStringLiteral("关于预算编制的通知"))
    {
        // The reset comes before the user name is set below. The archive window is expected to
        // offer that name in 编辑框_存档人, so it has to be in place before a test opens the window.
        resetSession();
        RecordStore::connect(db);
        addDocument(db, {number, state, QStringLiteral("2026-01-05"), QStringLiteral("北京市财政局"),
                         QStringLiteral("京财[2026]1号"), title});
        document = number;
        session().UserName = QStringLiteral("张三");
        MainList::setRefresher([this] { ++refreshes; });
    }
    // The refresher still points at this object. It is replaced by an empty one before the members
    // go, or a later refresh would count into a destroyed Register. Windows are declared after
    // their Register in each test, so they are destroyed while the counter still works.
    ~Register()
    {
        MainList::setRefresher({});
        resetSession();
    }

    // One field of the document as stored.
    QVariant stored(const char *column, const QString &number = kDoc)
    {
        // A new Recordset is opened for each call, so the result is what the register holds now
        // and not what a window still has in its boxes.
        Recordset rs;
        rs.bind(&db);
        // The number has to be quoted: in 2026'01 the quote would otherwise end the literal after
        // 2026.
        rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number));
        const QString name = QString::fromUtf8(column);
        // The column name picks the type: 存档时间 ends in 时间 and is read as a date, while 存档编号 is
        // read as text. Callers therefore use toDateTime() for the first kind and toString() for
        // the second.
        const QVariant v = name.endsWith(QStringLiteral("时间")) ? QVariant(rs.date(name)) : QVariant(rs.text(name));
        rs.close();
        return v;
    }

    // Prepares an opinion that was there before the window opens. It writes to the row of kDoc
    // only, so the Register must have been made with that number, and it leaves 处理状态 as the
    // constructor set it.
    void setOpinion(const QString &opinion)
    {
        Recordset rs;
        rs.bind(&db);
        rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(kDoc));
        rs.setText("拟办意见", opinion);
        rs.update();
        rs.close();
    }
};

// Gives controls of different classes one comparable text, so that controls() can check them all
// from a single column.
QString shownText(const QWidget *w)
{
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return text->toPlainText();
    // Other classes have no text here. The date picker 日期框_存档时间 ends up on this line, which is why
    // its row expects none.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. Every test builds its own Register, so none
// depends on what an earlier one stored.
class OpinionArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void windows_data();
    void windows();
    void controls_data();
    void controls();
    void opinionSaved_data();
    void opinionSaved();
    void emptyOpinionRefused();
    void opinionChangedAgain();
    void opinionWindowRefreshesWhenItGoes();
    void archiveSaved();
    void archiveNumberRequired();
    void archiveClosedWithoutSaving();
    void archiveDate_data();
    void archiveDate();
    void archivePickerWritesTheDayOnly();
    void quotesStoredLiterally_data();
    void quotesStoredLiterally();
};

void OpinionArchiveTest::windows_data()
{
    // QFETCH looks columns up by name and type, so these names must match the variables in
    // windows().
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("opinion") << false << QStringLiteral("拟办意见录入及修改") << QSize(585, 328);
    QTest::newRow("archive") << true << QStringLiteral("存档登记") << QSize(599, 272);
}

void OpinionArchiveTest::windows()
{
    QFETCH(bool, archive);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    Register reg;
    // Declared after reg, so the window is destroyed first, while the connection and the refresher
    // are still there.
    std::unique_ptr<QDialog> w;
    if (archive)
        w = std::make_unique<ArchiveWindow>(reg.document);
    else
        w = std::make_unique<OpinionWindow>(reg.document);
    QCOMPARE(w->windowTitle(), title);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    // The document exists, so opening the window on it must neither close it at once nor produce a
    // message.
    QVERIFY(!closedAtCreation(w.get()));
    QVERIFY(reg.fake.messages.isEmpty());
}

void OpinionArchiveTest::controls_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    auto row = [](bool archive, const char *control, const char *parent, QRect place, const QString &text,
                  bool readOnly = false) {
        // Both windows have controls of the same name, such as 编辑框_来文字号; the prefix keeps their
        // row names apart.
        QTest::addRow("%s %s", archive ? "archive" : "opinion", control)
            << archive << QString::fromUtf8(control) << QString::fromUtf8(parent) << place << text << readOnly;
    };
    // The document shown in every header.
    const QString ref = QStringLiteral("京财[2026]1号"), unit = QStringLiteral("北京市财政局"),
                  title = QStringLiteral("关于预算编制的通知");
    // Places are relative to the named parent, not to the window: moving a group box leaves the
    // rows of the controls inside it unchanged.
    row(false, "分组框1", "", QRect(2, 0, 574, 104), QString());
    row(false, "编辑框_来文字号", "分组框1", QRect(64, 16, 129, 24), ref, true);
    row(false, "编辑框_来文单位", "分组框1", QRect(280, 16, 280, 24), unit, true);
    row(false, "编辑框_来文标题", "分组框1", QRect(64, 48, 494, 40), title, true);
    row(false, "分组框2", "", QRect(3, 104, 568, 136), QString());
    row(false, "编辑框_拟办意见", "分组框2", QRect(64, 16, 494, 112), QString());
    row(false, "按钮_修改", "", QRect(200, 248, 64, 32), QStringLiteral("修改"));
    row(false, "按钮_保存", "", QRect(280, 248, 64, 32), QStringLiteral("保存"));
    row(true, "分组框1", "", QRect(8, 8, 574, 80), QString());
    row(true, "编辑框_来文字号", "分组框1", QRect(64, 16, 129, 24), ref, true);
    row(true, "编辑框_来文单位", "分组框1", QRect(280, 16, 280, 24), unit, true);
    row(true, "编辑框_来文标题", "分组框1", QRect(64, 48, 496, 24), title, true);
    row(true, "分组框4", "", QRect(8, 95, 576, 89), QStringLiteral("存档信息"));
    // The expected day is a constant, so this row and archiveSaved() both rely on the window
    // offering 13 December 2026 whenever the tests are run.
    row(true, "编辑框_存档时间", "分组框4", QRect(64, 20, 96, 24), QStringLiteral("2026年12月13日"));
    // The picker starts at the same point as the edit above but is 112 wide against 96, so 16
    // pixels of it reach past the edit's right edge.
    row(true, "日期框_存档时间", "分组框4", QRect(64, 20, 112, 24), QString());
    row(true, "编辑框_存档编号", "分组框4", QRect(280, 21, 100, 24), QString());
    row(true, "编辑框_存档人", "分组框4", QRect(464, 22, 96, 24), QStringLiteral("张三"));
    row(true, "编辑框_存档位置", "分组框4", QRect(64, 54, 496, 24), QString());
    row(true, "按钮_保存", "", QRect(260, 200, 60, 28), QStringLiteral("保存"));
}

// Place, text and initial state of every control; all of them start usable.
void OpinionArchiveTest::controls()
{
    QFETCH(bool, archive);
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    Register reg;
    std::unique_ptr<QDialog> w;
    if (archive)
        w = std::make_unique<ArchiveWindow>(reg.document);
    else
        w = std::make_unique<OpinionWindow>(reg.document);

    // The search goes through all levels of children. Exactly one hit shows that the control
    // exists and that its name is not used twice; a mismatch leaves the test here, before first()
    // is called on an empty list.
    const QList<QWidget *> found = w->findChildren<QWidget *>(control);
    QCOMPARE(found.size(), 1);
    QWidget *c = found.first();
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QCOMPARE(c->geometry(), place);
    QCOMPARE(shownText(c), text);
    QVERIFY(c->isEnabled());
    if (auto *edit = qobject_cast<QLineEdit *>(c)) {
        // Only line edits are checked for this, so the readOnly column has no effect in rows for
        // buttons, group boxes, the picker or the opinion box.
        QCOMPARE(edit->isReadOnly(), readOnly);
        QVERIFY(!edit->accessibleName().isEmpty());
    }
    if (auto *box = qobject_cast<QPlainTextEdit *>(c))
        QCOMPARE(box->accessibleName(), QStringLiteral("拟办意见"));
}

void OpinionArchiveTest::opinionSaved_data()
{
    QTest::addColumn<QString>("stateBefore");
    QTest::addColumn<QString>("opinionBefore");
    QTest::addColumn<QString>("typed");
    QTest::newRow("newly registered") << "新登记" << QString() << QStringLiteral("请办公室阅处。");
    // Three spaces count as an opinion and are stored untrimmed; only a box with nothing in it is
    // refused, as emptyOpinionRefused() shows.
    QTest::newRow("only spaces") << "新登记" << QString() << QStringLiteral("   ");
    // Saving the text that is already stored is an ordinary save: no message, and the window locks
    // just the same.
    QTest::newRow("signed, unchanged") << "已签拟办" << QStringLiteral("请王主任阅") << QStringLiteral("请王主任阅");
    QTest::newRow("signed, corrected") << "已签拟办" << QStringLiteral("请王主任阅")
                                       << QStringLiteral("请王主任阅\n再转李科长");
}

void OpinionArchiveTest::opinionSaved()
{
    QFETCH(QString, stateBefore);
    QFETCH(QString, opinionBefore);
    QFETCH(QString, typed);
    Register reg(kDoc, stateBefore);
    // This has to happen before the window is built, because the window loads the opinion in its
    // constructor.
    if (!opinionBefore.isEmpty())
        reg.setOpinion(opinionBefore);

    OpinionWindow w(reg.document);
    QCOMPARE(w.编辑框_拟办意见->toPlainText(), opinionBefore);
    w.编辑框_拟办意见->setPlainText(typed);
    // click() runs the connected slots before it returns, so the results can be checked straight
    // away. On a disabled button it does nothing.
    w.按钮_保存->click();

    QVERIFY(reg.fake.messages.isEmpty());
    QCOMPARE(reg.stored("拟办意见").toString(), typed);
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("已签拟办"));
    // A save locks the box and its own button; 修改 is then the way back to editing.
    QVERIFY(!w.编辑框_拟办意见->isEnabled());
    QVERIFY(!w.按钮_保存->isEnabled());
    QVERIFY(w.按钮_修改->isEnabled());
    // Saving alone does not refresh the main list; that waits until the window is closed.
    QCOMPARE(reg.refreshes, 0);
}

void OpinionArchiveTest::emptyOpinionRefused()
{
    Register reg;
    OpinionWindow w(reg.document);
    w.按钮_保存->click();
    QCOMPARE(reg.fake.texts(), QStringList{kNoOpinion});
    QCOMPARE(reg.fake.messages.first().title, QStringLiteral("信息："));
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("新登记"));
    QCOMPARE(reg.stored("拟办意见").toString(), QString());
    // A refused save must not lock the window, or the user could not type the missing opinion.
    QVERIFY(w.编辑框_拟办意见->isEnabled());
    QVERIFY(w.按钮_保存->isEnabled());
}

void OpinionArchiveTest::opinionChangedAgain()
{
    Register reg;
    OpinionWindow w(reg.document);
    w.编辑框_拟办意见->setPlainText(QStringLiteral("第一稿"));
    w.按钮_保存->click();
    // Without this step the second save would do nothing, since the first one left 按钮_保存 disabled.
    w.按钮_修改->click();
    QVERIFY(w.编辑框_拟办意见->isEnabled());
    QVERIFY(w.按钮_保存->isEnabled());
    QVERIFY(!w.按钮_修改->isEnabled());
    w.编辑框_拟办意见->setPlainText(QStringLiteral("第二稿"));
    w.按钮_保存->click();
    QCOMPARE(reg.stored("拟办意见").toString(), QStringLiteral("第二稿"));
    QVERIFY(!w.按钮_保存->isEnabled());
}

// One refresh when the window is closed, whether or not anything was saved; none
// when it is destroyed without being closed.
void OpinionArchiveTest::opinionWindowRefreshesWhenItGoes()
{
    {
        Register reg;
        { OpinionWindow w(reg.document); }
        // Destroying a QDialog does not call close(), so nothing is counted here.
        QCOMPARE(reg.refreshes, 0);
    }
    for (bool save : {true, false}) {
        Register reg;
        {
            OpinionWindow w(reg.document);
            if (save) {
                w.编辑框_拟办意见->setPlainText(QStringLiteral("阅"));
                w.按钮_保存->click();
            }
            QCOMPARE(reg.refreshes, 0);
            w.close();
            QCOMPARE(reg.refreshes, 1);
        }
        // Destroying the window after it was closed must not add a second refresh.
        QCOMPARE(reg.refreshes, 1);
        QCOMPARE(reg.stored("处理状态").toString(), save ? QStringLiteral("已签拟办") : QStringLiteral("新登记"));
    }
}

void OpinionArchiveTest::archiveSaved()
{
    Register reg(kDoc, QStringLiteral("传阅结束"));
    ArchiveWindow w(reg.document);
    w.编辑框_存档编号->setText(QStringLiteral("DA-2026-007"));
    w.编辑框_存档位置->setText(QStringLiteral("三号柜第二层"));
    // Replaces the session user's name that the window offers; the typed name is the one stored.
    w.编辑框_存档人->setText(QStringLiteral("李四"));
    w.按钮_保存->click();

    QVERIFY(reg.fake.messages.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Unlike the opinion window, a successful archive save refreshes at once, without the test
    // closing the window.
    QCOMPARE(reg.refreshes, 1);
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("已存档"));
    QCOMPARE(reg.stored("存档编号").toString(), QStringLiteral("DA-2026-007"));
    QCOMPARE(reg.stored("存档位置").toString(), QStringLiteral("三号柜第二层"));
    QCOMPARE(reg.stored("存档人").toString(), QStringLiteral("李四"));
    // The test never touches the date, so this is the offered day, 2026年12月13日, stored at
    // midnight.
    QCOMPARE(reg.stored("存档时间").toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
}

void OpinionArchiveTest::archiveNumberRequired()
{
    Register reg(kDoc, QStringLiteral("传阅结束"));
    ArchiveWindow w(reg.document);
    w.编辑框_存档位置->setText(QStringLiteral("三号柜"));
    w.按钮_保存->click();

    QCOMPARE(reg.fake.texts(), QStringList{kNoArchiveNumber});
    QCOMPARE(reg.fake.messages.first().title, QStringLiteral("信息："));
    // Rejected is also the result of a dialog that has not finished, so this shows only that the
    // save did not accept it.
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(w.编辑框_存档位置->text(), QStringLiteral("三号柜")); // the input stays
    QCOMPARE(reg.refreshes, 0);
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("传阅结束"));
    // The position was typed but must not be stored: the number is checked before anything is
    // written.
    QCOMPARE(reg.stored("存档位置").toString(), QString());
}

void OpinionArchiveTest::archiveClosedWithoutSaving()
{
    Register reg(kDoc, QStringLiteral("传阅结束"));
    {
        ArchiveWindow w(reg.document);
        // With the required number filled in, only the missing click on 保存 keeps the record
        // unchanged.
        w.编辑框_存档编号->setText(QStringLiteral("DA-1"));
    }
    QCOMPARE(reg.refreshes, 0);
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("传阅结束"));
    QCOMPARE(reg.stored("存档编号").toString(), QString());
}

void OpinionArchiveTest::archiveDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("stored");
    QTest::newRow("another day") << QStringLiteral("2026年3月5日") << QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    // The text holds a valid time, yet 9:30 is dropped and the stored value is 5 March 2026 at
    // 0:00.
    QTest::newRow("time dropped") << QStringLiteral("2026年3月5日9时30分") << QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    QTest::newRow("empty") << QString() << DateText::emptyDate();
    QTest::newRow("no date") << QStringLiteral("明天") << DateText::emptyDate();
}

// The archive day is stored without a time of day; what is no date is stored as the
// empty date, without a message.
void OpinionArchiveTest::archiveDate()
{
    QFETCH(QString, typed);
    QFETCH(QDateTime, stored);
    Register reg(kDoc, QStringLiteral("传阅结束"));
    ArchiveWindow w(reg.document);
    w.编辑框_存档时间->setText(typed);
    // The number is required; without it the save would be refused and the date would never be
    // stored.
    w.编辑框_存档编号->setText(QStringLiteral("DA-1"));
    w.按钮_保存->click();
    QVERIFY(reg.fake.messages.isEmpty());
    QCOMPARE(reg.stored("存档时间").toDateTime(), stored);
    QCOMPARE(reg.stored("处理状态").toString(), QStringLiteral("已存档"));
}

void OpinionArchiveTest::archivePickerWritesTheDayOnly()
{
    Register reg(kDoc, QStringLiteral("传阅结束"));
    ArchiveWindow w(reg.document);
    // QDateEdit signals a change only when the date differs, so this must not be the day the
    // picker already shows. The text it produces has no leading zeros: 3月7日, not 03月07日.
    w.日期框_存档时间->setDate(QDate(2026, 3, 7));
    QCOMPARE(w.编辑框_存档时间->text(), QStringLiteral("2026年3月7日"));
}

void OpinionArchiveTest::quotesStoredLiterally_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("plain number") << kDoc;
    QTest::newRow("number with a quote") << QStringLiteral("2026'01");
}

// A quote in the document number or in any typed text never changes a statement.
void OpinionArchiveTest::quotesStoredLiterally()
{
    QFETCH(QString, number);
    const QString title = QStringLiteral("O'Brien's 'note'");
    Register reg(number, QStringLiteral("新登记"), title);
    // Put into a statement unquoted, this text would end its literal right after "it" and the rest
    // would be read as a condition.
    const QString opinion = QStringLiteral("it's ' or '1'='1");
    {
        OpinionWindow w(reg.document);
        QCOMPARE(w.编辑框_来文标题->text(), title);
        w.编辑框_拟办意见->setPlainText(opinion);
        w.按钮_保存->click();
    }
    QCOMPARE(reg.stored("拟办意见", number).toString(), opinion);
    QCOMPARE(reg.stored("处理状态", number).toString(), QStringLiteral("已签拟办"));

    // Changed before the archive window is built, because the window fills in 编辑框_存档人 when it
    // opens.
    session().UserName = QStringLiteral("O'Hara");
    ArchiveWindow a(reg.document);
    QCOMPARE(a.编辑框_来文标题->text(), title);
    QCOMPARE(a.编辑框_存档人->text(), QStringLiteral("O'Hara"));
    a.编辑框_存档编号->setText(QStringLiteral("DA-'1'"));
    a.编辑框_存档位置->setText(QStringLiteral("'; delete * from 收文登记表; --"));
    a.按钮_保存->click();
    QVERIFY(reg.fake.messages.isEmpty());
    // The number is passed each time: in the second row there is no document under kDoc to read.
    QCOMPARE(reg.stored("存档编号", number).toString(), QStringLiteral("DA-'1'"));
    QCOMPARE(reg.stored("存档位置", number).toString(), QStringLiteral("'; delete * from 收文登记表; --"));
    QCOMPARE(reg.stored("存档人", number).toString(), QStringLiteral("O'Hara"));
    QCOMPARE(reg.stored("处理状态", number).toString(), QStringLiteral("已存档"));
    // The archive save must leave the opinion stored earlier as it was.
    QCOMPARE(reg.stored("拟办意见", number).toString(), opinion);
}

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(OpinionArchiveTest)
#include "tst_opinion_archive.moc"
