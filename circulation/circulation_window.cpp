/*
 * Runs the dialog in which one document's hand-overs are entered, changed and listed. The entry
 * boxes stay locked until 新增 or 修改 unlocks them; saving then adds or changes according to mode_,
 * locks them again and reloads the list. selected_ carries the number of the chosen hand-over from
 * the list to the boxes and on to the save. Closing the dialog leads to finish(), which finished_
 * keeps from doing its work twice.
 */
#include "circulation/circulation_window.h"

#include "circulation/document_header.h"
#include "lists/fill_grid.h"
#include "platform/accessibility.h"
#include "platform/date_field.h"
#include "platform/grid.h"
#include "session/main_list.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "tables/documents.h"
#include "tables/hand_overs.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using WindowParts::caption;
using WindowParts::placed;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x)
{
    auto *b = placed(new QPushButton(text, parent), name, x, 136, 56, 24);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in an entry box
    // could then click it; 新增, for one, would clear what was typed.
    b->setAutoDefault(false);
    return b;
}

// A date-and-time field: the edit box lies over the picker, whose button shows at
// its right.
void dateField(QWidget *parent, QLineEdit *&edit, QDateTimeEdit *&picker, const char *editName,
               const char *pickerName, int x, int y)
{
    // The picker has to be created first, because a later sibling is stacked on top. The edit box
    // covers 166 of the picker's 184 pixels, which leaves 18 at the right for the button.
    picker = placed(new QDateTimeEdit(parent), pickerName, x, y, 184, 24);
    edit = placed(new QLineEdit(parent), editName, x, y, 166, 24);
    DateField::pair(edit, picker, true);
}

} // namespace

CirculationWindow::CirculationWindow(const QString &document, QWidget *parent) : QDialog(parent), document_(document)
{
    setWindowTitle(QStringLiteral("文件传阅记录"));
    setFixedSize(594, 501);

    createControls();
    connectControls();
    Accessibility::nameControls(this);

    // Without a connection there is nothing to conclude on closing, so finished_ is set here and
    // finish() returns at once instead of trying to reconnect and count.
    if (!WindowParts::connectWindow(this, 数据库连接1)) {
        finished_ = true;
        return;
    }
    loadHeaderAndList();
    setEntriesUnlocked(false);
}

CirculationWindow::~CirculationWindow() = default;

void CirculationWindow::done(int result)
{
    // Runs before the base class hides the dialog, so a failure message appears while the window
    // is still there.
    finish();
    QDialog::done(result);
}

void CirculationWindow::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent rejects a visible dialog, which comes back through done() and calls
    // finish() a second time; finished_ makes that call do nothing.
    finish();
    QDialog::closeEvent(event);
}

void CirculationWindow::createControls()
{
    const DocumentHeader header = DocumentHeader::create(this, "分组框1", QRect(8, 8, 574, 80), QSize(496, 24));
    headerBox = header.group;
    编辑框_来文字号 = header.reference;
    编辑框_来文单位 = header.unit;
    编辑框_来文标题 = header.title;

    handOverBox = placed(new QGroupBox(QStringLiteral("传阅信息编辑"), this), "分组框2", 8, 94, 576, 168);
    编辑框_传阅序号 = placed(new QLineEdit(handOverBox), "编辑框_传阅序号", 64, 16, 96, 24);
    编辑框_传阅序号->setReadOnly(true);
    dateField(handOverBox, 编辑框_传阅时间, 日期框_传阅时间, "编辑框_传阅时间", "日期框_传阅时间", 240, 16);
    编辑框_阅文人员 = placed(new QLineEdit(handOverBox), "编辑框_阅文人员", 488, 18, 72, 24);
    编辑框_阅文意见 = placed(new QPlainTextEdit(handOverBox), "编辑框_阅文意见", 64, 48, 496, 40);
    // Tab would otherwise be typed into the opinion, and the keyboard could not move on to the
    // return time.
    编辑框_阅文意见->setTabChangesFocus(true);
    dateField(handOverBox, 编辑框_返回时间, 日期框_返回时间, "编辑框_返回时间", "日期框_返回时间", 64, 96);
    编辑框_备注 = placed(new QLineEdit(handOverBox), "编辑框_备注", 376, 96, 184, 24);
    caption(handOverBox, "标签4", QStringLiteral("传阅序号"), 编辑框_传阅序号);
    caption(handOverBox, "标签5", QStringLiteral("传阅时间"), 编辑框_传阅时间);
    caption(handOverBox, "标签6", QStringLiteral("阅文人员"), 编辑框_阅文人员);
    caption(handOverBox, "标签7", QStringLiteral("阅文意见"), 编辑框_阅文意见);
    caption(handOverBox, "标签8", QStringLiteral("返回时间"), 编辑框_返回时间);
    caption(handOverBox, "标签9", QStringLiteral("备注"), 编辑框_备注);
    按钮_新增 = button(handOverBox, "按钮_新增", QStringLiteral("新增"), 176);
    按钮_修改 = button(handOverBox, "按钮_修改", QStringLiteral("修改"), 256);
    按钮_保存 = button(handOverBox, "按钮_保存", QStringLiteral("保存"), 336);

    handOverListBox = placed(new QGroupBox(QStringLiteral("传阅信息明细"), this), "分组框3", 8, 267, 576, 198);
    handOverGrid = placed(new Grid(handOverListBox), "高级表格1", 8, 22, 560, 168);

    handOverGrid->setAccessibleName(QStringLiteral("传阅信息明细"));
    // Reading order: the entry boxes line by line, then the buttons, then the list.
    setTabOrder(编辑框_传阅序号, 编辑框_传阅时间);
    setTabOrder(编辑框_传阅时间, 日期框_传阅时间);
    setTabOrder(日期框_传阅时间, 编辑框_阅文人员);
    setTabOrder(编辑框_阅文人员, 编辑框_阅文意见);
    setTabOrder(编辑框_阅文意见, 编辑框_返回时间);
    setTabOrder(编辑框_返回时间, 日期框_返回时间);
    setTabOrder(日期框_返回时间, 编辑框_备注);
}

// Needs createControls() to have run, since the senders are the widgets it makes.
void CirculationWindow::connectControls()
{
    connect(handOverGrid, &Grid::cursorMoved, this, &CirculationWindow::selectRow);
    connect(按钮_新增, &QPushButton::clicked, this, &CirculationWindow::startNew);
    connect(按钮_修改, &QPushButton::clicked, this, &CirculationWindow::startChange);
    connect(按钮_保存, &QPushButton::clicked, this, &CirculationWindow::save);
}

void CirculationWindow::reconnectIfNeeded() { WindowParts::reconnectIfClosed(数据库连接1); }

void CirculationWindow::loadHeaderAndList()
{
    // Wraps the existing boxes and creates no widgets. The pointers are matched to the struct's
    // fields by position, and three share a type, so reordering those fields would swap the texts
    // without a compile error.
    DocumentHeader{headerBox, 编辑框_来文字号, 编辑框_来文单位, 编辑框_来文标题}.load(数据库连接1, document_);
    FillGrid(handOverGrid, 数据库连接1, HandOvers::listQuery(document_), false);
}

// 保存 is enabled exactly when 新增 and 修改 are not, so an entry in progress can be saved but not
// restarted with a button. The number box is left out because it is read-only anyway.
void CirculationWindow::setEntriesUnlocked(bool unlocked)
{
    for (QWidget *w : std::initializer_list<QWidget *>{编辑框_传阅时间, 日期框_传阅时间, 编辑框_阅文人员, 编辑框_阅文意见,
                                                       编辑框_返回时间, 日期框_返回时间, 编辑框_备注})
        w->setEnabled(unlocked);
    按钮_保存->setEnabled(unlocked);
    按钮_新增->setEnabled(!unlocked);
    按钮_修改->setEnabled(!unlocked);
}

// Choosing a row while a hand-over is being typed drops that input: the boxes show
// the chosen hand-over, locked, as they do after a save. A half-typed new hand-over
// can therefore never be stored over the one just chosen.
void CirculationWindow::selectRow(int row)
{
    const QString sequence = handOverGrid->grid()->cell(row, 1);
    setEntriesUnlocked(false);
    mode_ = Mode::New;
    showHandOver(sequence);
}

void CirculationWindow::showHandOver(const QString &sequence)
{
    // In Edit mode save() passes this number to HandOvers::change as the hand-over to rewrite, so
    // it must match what the boxes show.
    selected_ = sequence;
    const HandOvers::HandOver h = HandOvers::one(数据库连接1, document_, sequence);
    编辑框_传阅序号->setText(sequence);
    编辑框_传阅时间->setText(DateText::toDisplayText(h.handedAt));
    编辑框_阅文人员->setText(h.reader);
    编辑框_阅文意见->setPlainText(h.opinion);
    编辑框_返回时间->setText(DateText::toDisplayText(h.returnedAt));
    编辑框_备注->setText(h.note);
}

void CirculationWindow::startNew()
{
    setEntriesUnlocked(true);
    for (QLineEdit *box : {编辑框_传阅序号, 编辑框_传阅时间, 编辑框_阅文人员, 编辑框_返回时间, 编辑框_备注})
        box->clear();
    编辑框_阅文意见->clear();
    mode_ = Mode::New;
    reconnectIfNeeded();
    // Only a proposal: save() replaces it with the number that HandOvers::add reports back.
    编辑框_传阅序号->setText(HandOvers::nextSequence(数据库连接1, document_));
    // Read once, so that the edit box and the picker start from the same moment.
    const QDateTime now = services().now();
    编辑框_传阅时间->setText(DateText::toText(now));
    // Keeps the picker from signalling a change while it is set to the time the edit box already
    // shows.
    QSignalBlocker quiet(日期框_传阅时间);
    日期框_传阅时间->setDateTime(now);
    编辑框_阅文人员->setFocus();
}

// Without a chosen hand-over, 修改 takes the one under the grid's cursor; with no
// hand-over at all there is nothing to change.
void CirculationWindow::startChange()
{
    if (selected_.isEmpty()) {
        const int row = handOverGrid->cursorRow();
        // Returns before anything is unlocked, so the window stays as it was.
        if (row < 0)
            return;
        showHandOver(handOverGrid->grid()->cell(row, 1));
    }
    setEntriesUnlocked(true);
    mode_ = Mode::Edit;
    编辑框_阅文人员->setFocus();
}

void CirculationWindow::save()
{
    reconnectIfNeeded();
    const HandOvers::HandOver entered{编辑框_传阅序号->text(),
                                      DateText::fromText(编辑框_传阅时间->text()),
                                      编辑框_阅文人员->text(),
                                      编辑框_阅文意见->toPlainText(),
                                      DateText::fromText(编辑框_返回时间->text()),
                                      编辑框_备注->text()};
    // A new hand-over whose number another clerk stored meanwhile takes the next free
    // one; the box then shows the number it was stored under.
    QString storedSequence = entered.sequence;
    const WriteResult written = mode_ == Mode::Edit ? HandOvers::change(数据库连接1, document_, selected_, entered)
                                                    : HandOvers::add(数据库连接1, document_, entered, &storedSequence);
    // Tested before the general failure below, which leaves the boxes unlocked for another try;
    // here the list is reloaded instead.
    if (written.outcome == WriteResult::Missing) {
        // The hand-over is gone (deleted meanwhile): nothing to rewrite.
        setEntriesUnlocked(false);
        mode_ = Mode::New;
        loadHeaderAndList();
        return;
    }
    if (!written) {
        // The boxes stay unlocked and mode_ is kept, so the input survives and 保存 can be pressed
        // again.
        services().inform(QStringLiteral("传阅信息保存失败！"));
        return;
    }
    setEntriesUnlocked(false);
    mode_ = Mode::New;
    // Takes the number reported by the save rather than the one proposed, since the two can differ
    // for a new hand-over.
    selected_ = storedSequence;
    编辑框_传阅序号->setText(storedSequence);
    loadHeaderAndList();
}

void CirculationWindow::finish()
{
    if (finished_)
        return;
    // Set before the work starts, so a repeated call during the message below, or from the second
    // closing path, returns at once. A refused state change is therefore not tried again.
    finished_ = true;
    reconnectIfNeeded();
    // With no hand-overs the document's state is left alone, and the main list is not refreshed
    // either.
    if (HandOvers::count(数据库连接1, document_) == 0)
        return;
    const WriteResult moved = Documents::startCirculation(数据库连接1, document_);
    // Closed first, so the connection is not held open while a message waits for the clerk or the
    // main list reloads.
    数据库连接1.close();
    if (moved.outcome == WriteResult::Refused)
        services().inform(QStringLiteral("传阅信息保存失败！"));
    // Reached after a refusal too, so the main list is reloaded whether or not the state change
    // succeeded.
    MainList::refresh();
}
