// The circulation window and the circulation history window, driven as a clerk would:
// numbering and order of hand-overs, 修改 of one hand-over, times of day, the state
// change when the window closes, the history's count line, and quotes in every text.
#include "circulation/circulation_history_window.h"
#include "circulation/circulation_window.h"
#include "platform/grid.h"
#include "session/main_list.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Default number of Register and of the helpers below. A test that uses another number has to pass
// it to each helper, as quotesStoredLiterally() does.
const QString kDoc = QStringLiteral("202600003");

// A program folder with one document, the main list's refreshes counted, and
// `document` naming the document.
struct Register {
    // Members are destroyed in reverse order, so the connection goes before the program folder
    // that holds its database.
    FakeServices fake;
    ProgramFolder folder;
    Connection db;
    int refreshes = 0;
    QString document; // the 登记号 the windows are opened on

    // Starts from a reset session, then stores one document and installs the counting refresher.
    // The refresher captures this, so a Register must stay where it was built.
    explicit Register(const QString &number = kDoc, const QString &state = QStringLiteral("已签拟办"),
                      const QString &title = QStringLiteral("会议通知"))
    {
        resetSession();
        RecordStore::connect(db);
        addDocument(db, {number, state, QStringLiteral("2026-03-01"), QStringLiteral("长沙市人民政府"),
                         QStringLiteral("长政7号"), title});
        document = number;
        MainList::setRefresher([this] { ++refreshes; });
    }
    // The refresher outlives this object unless it is removed; a later refresh would then count
    // into a destroyed Register.
    ~Register()
    {
        MainList::setRefresher({});
        resetSession();
    }

    // Writes straight to the table, past any open window. That makes it fit both for hand-overs
    // that existed before and for those another clerk stores meanwhile. The number defaults to
    // kDoc, not to the member document.
    void handOver(const QString &sequence, const QString &at = QStringLiteral("2026-03-02 08:00"),
                  const QString &reader = QStringLiteral("李四"), const QString &number = kDoc)
    {
        addHandOver(db, {number, sequence, at, reader});
    }

    // Reads the table afresh on each call, so it shows what a window has really written. The
    // number is quoted because one test uses a number with an apostrophe in it.
    QString state(const QString &number = kDoc)
    {
        Recordset rs;
        rs.bind(&db);
        rs.open(QStringLiteral("select 处理状态 from 收文登记表 where 登记号=") + SqlText::quoted(number));
        const QString s = rs.text("处理状态");
        rs.close();
        return s;
    }
};

// storedHandOvers() fills this by position: the five texts first, then the two times. Reordering
// the fields means reordering the append there.
struct StoredHandOver {
    QString document, sequence, reader, opinion, note;
    QDateTime handedAt, returnedAt;
};

// The document's hand-overs in the order they were added.
QList<StoredHandOver> storedHandOvers(Connection &db, const QString &number = kDoc)
{
    Recordset rs;
    rs.bind(&db);
    // Sorted by order of adding, not by 传阅序号, so index 0 is the oldest hand-over and the last
    // index the newest, the reverse of the grid.
    rs.open(QStringLiteral("select * from 传阅登记表 where 登记号=") + SqlText::quoted(number) +
            QStringLiteral(" ORDER BY 记录顺序"));
    QList<StoredHandOver> out;
    const int n = rs.recordCount();
    for (int i = 0; i < n; ++i) {
        out.append({rs.text("登记号"), rs.text("传阅序号"), rs.text("阅文人员"), rs.text("阅文意见"), rs.text("备注"),
                    rs.date("传阅时间"), rs.date("返回时间")});
        rs.moveNext();
    }
    rs.close();
    return out;
}

// The cells of one column from top to bottom as shown. Column 1 holds the 传阅序号, 2 the time of
// handing over and 3 the reader.
QStringList column(const Grid *grid, int c)
{
    QStringList cells;
    for (int r = 0; r < grid->grid()->rowCount(); ++r)
        cells << grid->grid()->cell(r, c);
    return cells;
}

// Moves the current cell, which is what the window follows to fill its boxes. The row counts as
// shown: with three hand-overs, row 0 is number 3.
void putCursorOn(Grid *grid, int row) { grid->setCurrentIndex(grid->grid()->index(row, 1)); }

// Fills the boxes of a hand-over being typed.
void type(CirculationWindow &w, const QString &handedAt, const QString &reader, const QString &opinion,
          const QString &returnedAt, const QString &note)
{
    // Only the text boxes are filled and the pickers are left alone, since the text in the boxes
    // is what gets saved.
    w.编辑框_传阅时间->setText(handedAt);
    w.编辑框_阅文人员->setText(reader);
    w.编辑框_阅文意见->setPlainText(opinion);
    w.编辑框_返回时间->setText(returnedAt);
    w.编辑框_备注->setText(note);
}

// Types the reader only, so the number and time proposed by 新增 are stored unchanged. The window
// must not be in the middle of an edit: click() does nothing on a disabled button.
void addThroughWindow(CirculationWindow &w, const QString &reader)
{
    w.按钮_新增->click();
    w.编辑框_阅文人员->setText(reader);
    w.按钮_保存->click();
}

QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

// The resting state of the window: every entry control and 保存 off, 新增 and 修改 on. The 传阅序号 box is
// left out because it is read-only throughout. One control out of step makes the whole result
// false.
bool locked(const CirculationWindow &w)
{
    return !w.编辑框_传阅时间->isEnabled() && !w.日期框_传阅时间->isEnabled() && !w.编辑框_阅文人员->isEnabled() &&
           !w.编辑框_阅文意见->isEnabled() && !w.编辑框_返回时间->isEnabled() && !w.日期框_返回时间->isEnabled() &&
           !w.编辑框_备注->isEnabled() && !w.按钮_保存->isEnabled() && w.按钮_新增->isEnabled() &&
           w.按钮_修改->isEnabled();
}

} // namespace

// Qt Test runs the private slots in order of declaration and repeats a test for each row of its
// _data slot. Every test builds its own Register, so none relies on what an earlier one left
// behind.
class CirculationTest : public QObject {
    Q_OBJECT
private slots:
    void windows_data();
    void windows();
    void controls_data();
    void controls();
    void headerShowsTheDocument();
    void nextNumberFollowsTheHandOverAddedLast_data();
    void nextNumberFollowsTheHandOverAddedLast();
    void handOversListedLatestFirst();
    void changeRewritesOnlyTheChosenHandOver();
    void changeAfterAddingChangesTheNewHandOver();
    void numberTakenMeanwhile();
    void handOverTimes_data();
    void handOverTimes();
    void pickersWriteDateAndTime();
    void choosingARowWhileTypingDropsTheInput();
    void closing_data();
    void closing();
    void closingNotDestroyingWrites();
    void historyCountLine_data();
    void historyCountLine();
    void historyOfNoDocument();
    void quotesStoredLiterally();
};

void CirculationTest::windows_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<QSize>("size");
    QTest::newRow("circulation") << false << QSize(594, 501);
    QTest::newRow("history") << true << QSize(594, 446);
}

void CirculationTest::windows()
{
    QFETCH(bool, history);
    QFETCH(QSize, size);
    Register reg;
    std::unique_ptr<QDialog> w;
    if (history)
        w = std::make_unique<CirculationHistoryWindow>(reg.document);
    else
        w = std::make_unique<CirculationWindow>(reg.document);
    QCOMPARE(w->windowTitle(), QStringLiteral("文件传阅记录"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
    QVERIFY(!closedAtCreation(w.get()));
    QVERIFY(reg.fake.messages.isEmpty());
}

void CirculationTest::controls_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state"); // "readOnly", "locked", "usable" or empty
    // The row name carries the window as well as the control, because names such as 高级表格1 occur in
    // both windows. An empty parent stands for the dialog itself, which has no object name.
    auto row = [](bool history, const char *control, const char *parent, QRect place, const char *text,
                  const char *state) {
        QTest::addRow("%s %s", history ? "history" : "circulation", control)
            << history << QString::fromUtf8(control) << QString::fromUtf8(parent) << place << QString::fromUtf8(text)
            << QString::fromLatin1(state);
    };
    // The header group is the same in both windows, so its four controls give eight rows.
    for (bool h : {false, true}) {
        row(h, "分组框1", "", QRect(8, 8, 574, 80), "", "");
        row(h, "编辑框_来文字号", "分组框1", QRect(64, 16, 129, 24), "", "readOnly");
        row(h, "编辑框_来文单位", "分组框1", QRect(280, 16, 280, 24), "", "readOnly");
        row(h, "编辑框_来文标题", "分组框1", QRect(64, 48, 496, 24), "", "readOnly");
    }
    row(false, "分组框2", "", QRect(8, 94, 576, 168), "传阅信息编辑", "");
    row(false, "编辑框_传阅序号", "分组框2", QRect(64, 16, 96, 24), "", "readOnly");
    // The text box and its picker start at the same point. The box is 166 wide and the picker 184,
    // which leaves the picker's right 18 pixels uncovered.
    row(false, "编辑框_传阅时间", "分组框2", QRect(240, 16, 166, 24), "", "locked");
    row(false, "日期框_传阅时间", "分组框2", QRect(240, 16, 184, 24), "", "locked");
    row(false, "编辑框_阅文人员", "分组框2", QRect(488, 18, 72, 24), "", "locked");
    row(false, "编辑框_阅文意见", "分组框2", QRect(64, 48, 496, 40), "", "locked");
    row(false, "编辑框_返回时间", "分组框2", QRect(64, 96, 166, 24), "", "locked");
    row(false, "日期框_返回时间", "分组框2", QRect(64, 96, 184, 24), "", "locked");
    row(false, "编辑框_备注", "分组框2", QRect(376, 96, 184, 24), "", "locked");
    row(false, "按钮_新增", "分组框2", QRect(176, 136, 56, 24), "新增", "usable");
    // 修改 is enabled on opening even though this document has no hand-over to change.
    row(false, "按钮_修改", "分组框2", QRect(256, 136, 56, 24), "修改", "usable");
    row(false, "按钮_保存", "分组框2", QRect(336, 136, 56, 24), "保存", "locked");
    row(false, "分组框3", "", QRect(8, 267, 576, 198), "传阅信息明细", "");
    row(false, "高级表格1", "分组框3", QRect(8, 22, 560, 168), "", "");
    row(true, "分组框3", "", QRect(7, 94, 576, 322), "传阅信息明细", "");
    row(true, "高级表格1", "分组框3", QRect(8, 22, 560, 260), "", "");
    row(true, "标签_统计显示", "分组框3", QRect(13, 290, 552, 24), "当前文件共传阅过0人次", "");
}

void CirculationTest::controls()
{
    QFETCH(bool, history);
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, state);
    Register reg;
    std::unique_ptr<QDialog> w;
    if (history)
        w = std::make_unique<CirculationHistoryWindow>(reg.document);
    else
        w = std::make_unique<CirculationWindow>(reg.document);

    // The search is by object name at any depth, and exactly one hit is required, so both a
    // renamed and a doubled control fail.
    const QList<QWidget *> found = w->findChildren<QWidget *>(control);
    QCOMPARE(found.size(), 1);
    QWidget *c = found.first();
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QCOMPARE(c->geometry(), place);
    // Text is compared only for group boxes, buttons and labels; for other controls the text
    // column is ignored.
    if (auto *group = qobject_cast<QGroupBox *>(c))
        QCOMPARE(group->title(), text);
    if (auto *button = qobject_cast<QPushButton *>(c))
        QCOMPARE(button->text(), text);
    if (auto *label = qobject_cast<QLabel *>(c))
        QCOMPARE(label->text(), text);
    // An empty state matches none of the branches and checks nothing.
    if (state == QLatin1String("readOnly")) {
        QVERIFY(qobject_cast<QLineEdit *>(c)->isReadOnly());
    } else if (state == QLatin1String("locked")) {
        QVERIFY(!c->isEnabled());
    } else if (state == QLatin1String("usable")) {
        QVERIFY(c->isEnabled());
    }
    // A screen reader names every entry control.
    if (qobject_cast<QLineEdit *>(c) || qobject_cast<QPlainTextEdit *>(c) || qobject_cast<Grid *>(c))
        QVERIFY(!c->accessibleName().isEmpty());
}

void CirculationTest::headerShowsTheDocument()
{
    Register reg;
    CirculationWindow w(reg.document);
    QCOMPARE(w.编辑框_来文字号->text(), QStringLiteral("长政7号"));
    QCOMPARE(w.编辑框_来文单位->text(), QStringLiteral("长沙市人民政府"));
    QCOMPARE(w.编辑框_来文标题->text(), QStringLiteral("会议通知"));
    // No number is proposed on opening; that happens only once 新增 is clicked.
    QCOMPARE(w.编辑框_传阅序号->text(), QString());
    QCOMPARE(w.selectedHandOver(), QString());
}

void CirculationTest::nextNumberFollowsTheHandOverAddedLast_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("next");
    QTest::newRow("none yet") << QStringList() << "1";
    QTest::newRow("1 2 3") << QStringList{"1", "2", "3"} << "4";
    // The number follows the hand-over added last, not the greatest: after 5 and then 2 the next
    // is 3, not 6.
    QTest::newRow("last added is not the greatest") << QStringList{"5", "2"} << "3";
    // Sorted as text, "9" would come after "12" and the proposal would be 10.
    QTest::newRow("two digits") << QStringList{"9", "12"} << "13";
    // A number that cannot be read counts as 0, so the proposal starts again at 1.
    QTest::newRow("not a number") << QStringList{"甲"} << "1";
}

void CirculationTest::nextNumberFollowsTheHandOverAddedLast()
{
    QFETCH(QStringList, added);
    QFETCH(QString, next);
    Register reg;
    for (const QString &s : added)
        reg.handOver(s);
    // Another document's later hand-over does not count.
    addDocument(reg.db, {QStringLiteral("202600004"), QStringLiteral("传阅中")});
    // Added last of all and numbered 40: a lookup not limited to the document would propose 41.
    reg.handOver(QStringLiteral("40"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("王五"), QStringLiteral("202600004"));

    CirculationWindow w(reg.document);
    w.按钮_新增->click();
    QCOMPARE(w.编辑框_传阅序号->text(), next);
    // The current date and time of the clock, as date text.
    QCOMPARE(w.编辑框_传阅时间->text(), QStringLiteral("2026年12月13日9时30分"));
    QCOMPARE(w.编辑框_阅文人员->text(), QString());
    QVERIFY(w.编辑框_阅文人员->isEnabled());
    QVERIFY(w.按钮_保存->isEnabled());
    // While a hand-over is being typed, neither 新增 nor 修改 can start a second edit; saving or
    // choosing a row turns both on again.
    QVERIFY(!w.按钮_新增->isEnabled());
    QVERIFY(!w.按钮_修改->isEnabled());
}

void CirculationTest::handOversListedLatestFirst()
{
    Register reg;
    CirculationWindow w(reg.document);
    // Each save locks the window and turns 新增 back on, which is what lets the three adds follow
    // one another.
    for (const char *reader : {"甲", "乙", "丙"})
        addThroughWindow(w, QString::fromUtf8(reader));
    QVERIFY(locked(w));

    QCOMPARE(column(w.handOverGrid, 1), (QStringList{"3", "2", "1"}));
    QCOMPARE(column(w.handOverGrid, 3), (QStringList{"丙", "乙", "甲"}));
    QCOMPARE(w.handOverGrid->grid()->title(0), QStringLiteral("序号"));
    QCOMPARE(w.handOverGrid->grid()->title(1), QStringLiteral("传阅序号"));
    QVERIFY(!w.handOverGrid->grid()->hasTickColumn());

    // Choosing a row only displays the hand-over; the boxes stay locked until 修改 is clicked.
    putCursorOn(w.handOverGrid, 0);
    QCOMPARE(w.selectedHandOver(), QStringLiteral("3"));
    QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("3"));
    QCOMPARE(w.编辑框_阅文人员->text(), QStringLiteral("丙"));
    QVERIFY(locked(w));

    const auto stored = storedHandOvers(reg.db);
    QCOMPARE(stored.size(), 3);
    // Index 2 here is the hand-over shown in grid row 0, since the stored list runs oldest first.
    QCOMPARE(stored[2].sequence, QStringLiteral("3"));
    QCOMPARE(stored[2].document, kDoc);
}

void CirculationTest::changeRewritesOnlyTheChosenHandOver()
{
    Register reg;
    reg.handOver(QStringLiteral("1"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("甲"));
    reg.handOver(QStringLiteral("2"), QStringLiteral("2026-03-03 09:15"), QStringLiteral("乙"));
    reg.handOver(QStringLiteral("3"), QStringLiteral("2026-03-04 10:45"), QStringLiteral("丙"));
    // Kept so that the two neighbours can be compared with their own earlier values.
    const auto before = storedHandOvers(reg.db);

    CirculationWindow w(reg.document);
    putCursorOn(w.handOverGrid, 1); // rows show 3, 2, 1
    QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("2"));
    QCOMPARE(w.编辑框_传阅时间->text(), QStringLiteral("2026年3月3日9时15分"));
    w.按钮_修改->click();
    QVERIFY(w.编辑框_阅文人员->isEnabled());
    QVERIFY(!w.按钮_新增->isEnabled());
    QVERIFY(!w.按钮_修改->isEnabled());
    // Every box gets a new value, so a field left out of the update would show up. The return time
    // has no minutes, and 8时 is stored as 8:00.
    type(w, QStringLiteral("2026年3月3日11时20分"), QStringLiteral("赵六"), QStringLiteral("已阅，同意"),
         QStringLiteral("2026年3月4日8时"), QStringLiteral("急"));
    w.按钮_保存->click();
    QVERIFY(locked(w));

    const auto after = storedHandOvers(reg.db);
    QCOMPARE(after.size(), 3);
    // Still at index 1, so the row was changed in place; deleting and adding it again would have
    // moved it to the end.
    QCOMPARE(after[1].sequence, QStringLiteral("2"));
    QCOMPARE(after[1].reader, QStringLiteral("赵六"));
    QCOMPARE(after[1].opinion, QStringLiteral("已阅，同意"));
    QCOMPARE(after[1].note, QStringLiteral("急"));
    QCOMPARE(after[1].handedAt, at(2026, 3, 3, 11, 20));
    QCOMPARE(after[1].returnedAt, at(2026, 3, 4, 8, 0));
    // The neighbours belong to the same document, so an update chosen by document number alone
    // would have overwritten them too.
    for (int i : {0, 2}) {
        QCOMPARE(after[i].sequence, before[i].sequence);
        QCOMPARE(after[i].reader, before[i].reader);
        QCOMPARE(after[i].handedAt, before[i].handedAt);
        QCOMPARE(after[i].opinion, QString());
    }
    // The open window shows the new reader after the save, with the order of the rows unchanged.
    QCOMPARE(column(w.handOverGrid, 3), (QStringList{"丙", "赵六", "甲"}));
}

void CirculationTest::changeAfterAddingChangesTheNewHandOver()
{
    Register reg;
    reg.handOver(QStringLiteral("1"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("甲"));
    CirculationWindow w(reg.document);
    addThroughWindow(w, QStringLiteral("乙"));
    // After an add the new hand-over is the selected one without any click in the grid, so the 修改
    // that follows acts on 2 and not on 1.
    QCOMPARE(w.selectedHandOver(), QStringLiteral("2"));
    w.按钮_修改->click();
    w.编辑框_阅文人员->setText(QStringLiteral("乙二"));
    w.按钮_保存->click();

    const auto stored = storedHandOvers(reg.db);
    // Two rows, not three: the second save rewrote the new hand-over instead of adding another.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].reader, QStringLiteral("甲"));
    QCOMPARE(stored[1].sequence, QStringLiteral("2"));
    QCOMPARE(stored[1].reader, QStringLiteral("乙二"));
}

// Another clerk stores the proposed 传阅序号 of the document before this window saves:
// the save stores the next free number, the box shows it, and nothing is stored twice.
void CirculationTest::numberTakenMeanwhile()
{
    Register reg;
    reg.handOver(QStringLiteral("1"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("甲"));
    CirculationWindow w(reg.document);
    w.按钮_新增->click();
    QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("2"));
    // Stored after the window proposed 2, so the window's number is out of date when it saves.
    reg.handOver(QStringLiteral("2"), QStringLiteral("2026-03-03 08:00"), QStringLiteral("另一台"));
    w.编辑框_阅文人员->setText(QStringLiteral("乙"));
    w.按钮_保存->click();

    QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("3"));
    // The selection has to move to 3 together with the box; if it stayed on 2, a later 修改 would
    // rewrite the other clerk's hand-over.
    QCOMPARE(w.selectedHandOver(), QStringLiteral("3"));
    QVERIFY(locked(w));
    const auto stored = storedHandOvers(reg.db);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[1].reader, QStringLiteral("另一台"));
    QCOMPARE(stored[2].sequence, QStringLiteral("3"));
    QCOMPARE(stored[2].reader, QStringLiteral("乙"));
    // The renumbering happens without any message to the clerk.
    QVERIFY(reg.fake.texts().isEmpty());
}

void CirculationTest::handOverTimes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hours and minutes") << QStringLiteral("2026年3月5日9时30分") << at(2026, 3, 5, 9, 30)
                                       << QStringLiteral("2026年3月5日9时30分");
    // Zero parts at the end are left out when shown: 14:00:00 becomes 14时, and midnight becomes
    // the date alone.
    QTest::newRow("hour only") << QStringLiteral("2026年3月5日14时") << at(2026, 3, 5, 14, 0)
                               << QStringLiteral("2026年3月5日14时");
    QTest::newRow("seconds") << QStringLiteral("2026年3月5日9时5分7秒")
                             << QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7)) << QStringLiteral("2026年3月5日9时5分7秒");
    QTest::newRow("midnight") << QStringLiteral("2026年3月5日") << at(2026, 3, 5, 0, 0) << QStringLiteral("2026年3月5日");
    QTest::newRow("empty") << QString() << DateText::emptyDate() << QString();
    // Text that is not a date is accepted without being kept: it ends up the same as an empty box.
    QTest::newRow("no date") << QStringLiteral("下周一") << DateText::emptyDate() << QString();
}

// Both date boxes of a hand-over keep the time of day; what cannot be read is stored
// as the empty date and shown as an empty box and an empty cell.
void CirculationTest::handOverTimes()
{
    QFETCH(QString, typed);
    QFETCH(QDateTime, stored);
    QFETCH(QString, shown);
    Register reg;
    {
        // The scope destroys this window before the table is read, so the later checks rest on
        // stored data and not on what the boxes still held.
        CirculationWindow w(reg.document);
        w.按钮_新增->click();
        // The same text goes into both date boxes, so each data row tests the two fields at once.
        type(w, typed, QStringLiteral("甲"), QString(), typed, QString());
        w.按钮_保存->click();
        QCOMPARE(column(w.handOverGrid, 2), QStringList{shown});
        QCOMPARE(column(w.handOverGrid, 5), QStringList{shown});
    }
    const auto s = storedHandOvers(reg.db);
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0].handedAt, stored);
    QCOMPARE(s[0].returnedAt, stored);

    CirculationWindow again(reg.document);
    // A newly opened window has no hand-over chosen; the boxes fill only once the cursor is
    // placed.
    putCursorOn(again.handOverGrid, 0);
    QCOMPARE(again.编辑框_传阅时间->text(), shown);
    QCOMPARE(again.编辑框_返回时间->text(), shown);
}

void CirculationTest::pickersWriteDateAndTime()
{
    Register reg;
    CirculationWindow w(reg.document);
    w.按钮_新增->click();
    // The values have to differ from those the pickers already hold, because QDateTimeEdit signals
    // only a real change.
    w.日期框_传阅时间->setDateTime(at(2026, 3, 5, 9, 30));
    w.日期框_返回时间->setDateTime(at(2026, 3, 6, 16, 45));
    QCOMPARE(w.编辑框_传阅时间->text(), QStringLiteral("2026年3月5日9时30分"));
    QCOMPARE(w.编辑框_返回时间->text(), QStringLiteral("2026年3月6日16时45分"));
}

void CirculationTest::choosingARowWhileTypingDropsTheInput()
{
    Register reg;
    reg.handOver(QStringLiteral("1"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("甲"));
    CirculationWindow w(reg.document);
    w.按钮_新增->click();
    w.编辑框_阅文人员->setText(QStringLiteral("乙"));
    // Moving the cursor ends the add without a question: the proposed 2 and the typed reader give
    // way to the stored hand-over 1.
    putCursorOn(w.handOverGrid, 0);
    QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("1"));
    QCOMPARE(w.编辑框_阅文人员->text(), QStringLiteral("甲"));
    QVERIFY(locked(w));
    // 修改 and 保存 now rewrite the chosen hand-over; nothing is added.
    w.按钮_修改->click();
    w.按钮_保存->click();
    // Had the window still been adding, this save would have stored a second row.
    QCOMPARE(storedHandOvers(reg.db).size(), 1);
}

void CirculationTest::closing_data()
{
    QTest::addColumn<QString>("stateBefore");
    QTest::addColumn<int>("handOversBefore");
    QTest::addColumn<bool>("addOne");
    QTest::addColumn<QString>("stateAfter");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("first hand-over added") << "已签拟办" << 0 << true << "传阅中" << 1;
    QTest::newRow("closed without any") << "已签拟办" << 0 << false << "已签拟办" << 0;
    // Nothing is added here, yet the state moves on: what counts on closing is whether the
    // document has hand-overs, not whether this window added one.
    QTest::newRow("earlier hand-overs only") << "已签拟办" << 2 << false << "传阅中" << 1;
    // The state is already 传阅中 and stays so, but the list is still refreshed once.
    QTest::newRow("in circulation, one more") << "传阅中" << 1 << true << "传阅中" << 1;
}

void CirculationTest::closing()
{
    QFETCH(QString, stateBefore);
    QFETCH(int, handOversBefore);
    QFETCH(bool, addOne);
    QFETCH(QString, stateAfter);
    QFETCH(int, refreshes);
    Register reg(kDoc, stateBefore);
    for (int i = 1; i <= handOversBefore; ++i)
        reg.handOver(QString::number(i));
    {
        CirculationWindow w(reg.document);
        if (addOne)
            addThroughWindow(w, QStringLiteral("甲"));
        QCOMPARE(reg.refreshes, 0); // nothing happens before the window is closed
        QCOMPARE(reg.state(), stateBefore);
        // Closed inside the scope, so that the end of the scope can show that destroying a closed
        // window does not refresh a second time.
        w.close();
        QCOMPARE(reg.state(), stateAfter);
        QCOMPARE(reg.refreshes, refreshes);
    }
    QCOMPARE(reg.refreshes, refreshes); // once only
    QCOMPARE(storedHandOvers(reg.db).size(), handOversBefore + (addOne ? 1 : 0));
}

// Closing is what writes: a rejected window (Esc) writes like a closed one, and a
// window destroyed without being closed writes nothing.
void CirculationTest::closingNotDestroyingWrites()
{
    Register reg(kDoc, QStringLiteral("已签拟办"));
    {
        CirculationWindow w(reg.document);
        addThroughWindow(w, QStringLiteral("甲"));
    }
    // The hand-over itself is stored on 保存; only the state change and the refresh wait for the
    // window to be closed.
    QCOMPARE(reg.state(), QStringLiteral("已签拟办"));
    QCOMPARE(reg.refreshes, 0);
    {
        CirculationWindow w(reg.document);
        // This window added nothing; it moves the state on because of the hand-over left by the
        // first window.
        w.reject();
        QCOMPARE(reg.state(), QStringLiteral("传阅中"));
        QCOMPARE(reg.refreshes, 1);
        // Closing after the rejection must not write again, so the counter stays at 1.
        w.close();
    }
    QCOMPARE(reg.refreshes, 1);
}

void CirculationTest::historyCountLine_data()
{
    QTest::addColumn<int>("handOvers");
    QTest::addColumn<QString>("line");
    QTest::newRow("four") << 4 << QStringLiteral("当前文件共传阅过4人次");
    QTest::newRow("none") << 0 << QStringLiteral("当前文件共传阅过0人次");
}

void CirculationTest::historyCountLine()
{
    QFETCH(int, handOvers);
    QFETCH(QString, line);
    Register reg;
    // The single digit put into the day allows at most nine hand-overs. The fourth gets day 04 at
    // 10:05, shown below as 3月4日10时5分.
    for (int i = 1; i <= handOvers; ++i)
        reg.handOver(QString::number(i), QStringLiteral("2026-03-0%1 10:05").arg(i));
    // Another document's hand-overs are not counted.
    addDocument(reg.db, {QStringLiteral("202600004"), QStringLiteral("传阅中")});
    reg.handOver(QStringLiteral("1"), QStringLiteral("2026-03-02 08:00"), QStringLiteral("王五"), QStringLiteral("202600004"));
    {
        CirculationHistoryWindow w(reg.document);
        QCOMPARE(w.标签_统计显示->text(), line);
        QCOMPARE(w.handOverGrid->grid()->rowCount(), handOvers);
        // Only this data row has cells to look at; with no hand-overs there is no row 0.
        if (handOvers == 4) {
            QCOMPARE(column(w.handOverGrid, 1), (QStringList{"4", "3", "2", "1"}));
            QCOMPARE(w.handOverGrid->grid()->cell(0, 2), QStringLiteral("2026年3月4日10时5分"));
        }
        QCOMPARE(w.编辑框_来文标题->text(), QStringLiteral("会议通知"));
    }
    // It writes nothing: no state change, no refresh.
    QCOMPARE(reg.state(), QStringLiteral("已签拟办"));
    QCOMPARE(reg.refreshes, 0);
}

void CirculationTest::historyOfNoDocument()
{
    Register reg;
    // Belongs to a real document, so a history that ignored the empty number would list one row
    // instead of none.
    reg.handOver(QStringLiteral("1"));
    bool shown = false;
    QStringList header;
    // Starts at -1 so that a hook that never ran cannot pass for an empty grid.
    int rows = -1;
    QString line;
    // showFor() runs the window modally, so it can only be inspected from this hook. The values
    // are copied out here and compared after the call has returned.
    reg.fake.onModal = [&](QDialog *d) {
        if (auto *w = qobject_cast<CirculationHistoryWindow *>(d)) {
            shown = true;
            header = {w->编辑框_来文字号->text(), w->编辑框_来文单位->text(), w->编辑框_来文标题->text()};
            rows = w->handOverGrid->grid()->rowCount();
            line = w->标签_统计显示->text();
        }
        return int(QDialog::Accepted);
    };
    CirculationHistoryWindow::showFor(QString(), nullptr);
    QVERIFY(shown);
    QCOMPARE(header, (QStringList{QString(), QString(), QString()}));
    QCOMPARE(rows, 0);
    QCOMPARE(line, QStringLiteral("当前文件共传阅过0人次"));
    QVERIFY(reg.fake.messages.isEmpty());
}

// A quote in the document number or in any typed text never changes a statement:
// everything is stored and shown as typed.
void CirculationTest::quotesStoredLiterally()
{
    // The number is part of the condition of every lookup, so the apostrophe reaches reads,
    // inserts, updates and the state change alike.
    const QString number = QStringLiteral("2026'01");
    Register reg(number, QStringLiteral("已签拟办"), QStringLiteral("O'Brien's 'note'"));
    // Put into a statement unquoted, each of these texts would end its string early and change
    // what the statement does.
    const QString reader = QStringLiteral("O'Neil"), opinion = QStringLiteral("it's ' or '1'='1"),
                  note = QStringLiteral("'; drop table 传阅登记表; --");
    {
        CirculationWindow w(reg.document);
        QCOMPARE(w.编辑框_来文标题->text(), QStringLiteral("O'Brien's 'note'"));
        w.按钮_新增->click();
        QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("1"));
        type(w, QStringLiteral("2026年3月5日9时30分"), reader, opinion, QString(), note);
        w.按钮_保存->click();
        w.按钮_新增->click();
        QCOMPARE(w.编辑框_传阅序号->text(), QStringLiteral("2"));
        w.编辑框_阅文人员->setText(QStringLiteral("'"));
        w.按钮_保存->click();
        QCOMPARE(column(w.handOverGrid, 3), (QStringList{"'", reader}));

        // Row 1 is the first hand-over, since the one with the lone quote was added later and
        // stands on top.
        putCursorOn(w.handOverGrid, 1);
        QCOMPARE(w.编辑框_阅文意见->toPlainText(), opinion);
        QCOMPARE(w.编辑框_备注->text(), note);
        // Takes the same texts through the update of an existing row, after the two saves above
        // have covered adding.
        w.按钮_修改->click();
        w.编辑框_备注->setText(note + QStringLiteral("'"));
        w.按钮_保存->click();
        // Closing runs the state change with the quoted number, which the check of 传阅中 below
        // relies on.
        w.close();
    }
    const auto stored = storedHandOvers(reg.db, number);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].document, number);
    QCOMPARE(stored[0].reader, reader);
    QCOMPARE(stored[0].opinion, opinion);
    QCOMPARE(stored[0].note, note + QStringLiteral("'"));
    QCOMPARE(stored[1].reader, QStringLiteral("'"));
    QCOMPARE(reg.state(number), QStringLiteral("传阅中"));
    QCOMPARE(reg.refreshes, 1);

    CirculationHistoryWindow history(reg.document);
    QCOMPARE(history.标签_统计显示->text(), QStringLiteral("当前文件共传阅过2人次"));
}

// The test class is declared in this .cpp, so the moc output has to be included here for its slots
// to be found.
QTEST_MAIN(CirculationTest)
#include "tst_circulation.moc"
