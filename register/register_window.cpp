/*
 * Registers documents in a form that alternates between an open and a locked state. prepareNew()
 * opens it empty with a proposed number, startCorrection() reopens it with the saved values, and
 * save() stores and locks it again. The flag correcting_ decides whether save() adds a row or
 * rewrites one. Beside this, an event filter on the entry fields turns Enter into a walk from
 * field to field along walk_. Each successful save closes the connection, so the three entry
 * points call ensureConnected() before they touch the database.
 */
#include "register/register_window.h"

#include "platform/accessibility.h"
#include "session/main_list.h"
#include "platform/numeric_edit.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "session/session.h"
#include "tables/documents.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

bool isEnterRelease(QEvent *event)
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    return !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

// Unlike isEnterRelease(), this accepts auto-repeated keys too, so holding Enter down in a
// multi-line field adds no lines either.
bool isEnterPress(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Reads the three kinds of entry field used in walk_; another kind of widget counts as empty.
QString textOf(QWidget *field)
{
    if (auto *e = qobject_cast<QLineEdit *>(field))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(field))
        return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(field))
        return t->toPlainText();
    return QString();
}

} // namespace

RegisterWindow::RegisterWindow(QWidget *parent) : DocumentForm(parent, DocumentFields::Window::Register)
{
    setWindowTitle(QStringLiteral("来文登记"));
    setFixedSize(615, 446);
    createControls();
    connectCommonControls();
    connect(按钮_新增, &QPushButton::clicked, this, &RegisterWindow::prepareNew);
    connect(按钮_修改, &QPushButton::clicked, this, &RegisterWindow::startCorrection);
    connect(按钮_保存, &QPushButton::clicked, this, &RegisterWindow::save);
    Accessibility::nameControls(this);
    // A new form needs its number from the database, so without a connection it is not prepared.
    if (openConnectionAtCreation())
        prepareNew();
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::createControls()
{
    particularsBox = WindowParts::placed(new QGroupBox(this), "分组框1", 0, 0, 608, 136);
    createFields(1, particularsBox);
    编辑框_登记号->setReadOnly(true);

    contentsBox = WindowParts::placed(new QGroupBox(this), "分组框2", 0, 136, 608, 232);
    createFields(2, contentsBox);
    按钮_选择文件 = button(contentsBox, "按钮_选择文件", "选择文件", 484, 185, 56, 24);
    按钮_上传文件 = button(contentsBox, "按钮_上传文件", "上传文件", 543, 185, 56, 24);

    按钮_新增 = button(this, "按钮_新增", "新增", 208, 376, 64, 28);
    按钮_修改 = button(this, "按钮_修改", "修改", 284, 376, 64, 28);
    按钮_保存 = button(this, "按钮_保存", "保存", 360, 376, 64, 28);

    // The fields must exist by now, since the steps hold their pointers. Each step's next field is
    // the following step's own field; the last one leads to 按钮_选择文件, which has no step and
    // therefore ends the walk.
    walk_ = {
        {编辑框_登记人, QStringLiteral("登记人未填写，确定要跳到下一编辑框么？"), 编辑框_来文时间},
        {编辑框_来文时间, QStringLiteral("来文时间未填写，确定要跳到下一编辑框么？"), 编辑框_来文单位},
        {编辑框_来文单位, QStringLiteral("来文单位未填写，确定要跳到下一编辑框么？"), 编辑框_来文字号},
        {编辑框_来文字号, QStringLiteral("来文字号未填写，确定要跳到下一编辑框么？"), 编辑框_来文份数},
        {编辑框_来文份数, QStringLiteral("来文份数未填写，确定要跳到下一编辑框么？"), 编辑框_来文页数},
        {编辑框_来文页数, QStringLiteral("来文页数未填写，确定要跳到下一编辑框么？"), 组合框_秘级},
        {组合框_秘级, QStringLiteral("文件秘级未选择，确定要跳到下一编辑框么？"), 组合框_缓急程度},
        {组合框_缓急程度, QStringLiteral("文件缓急程度未选择，确定要跳到下一编辑框么？"), 编辑框_来文标题},
        {编辑框_来文标题, QStringLiteral("文件标题未填写，确定要跳到下一编辑框么？"), 编辑框_来文摘要},
        {编辑框_来文摘要, QStringLiteral("文件摘要未填写，确定要跳到下一编辑框么？"), 编辑框_附件说明},
        {编辑框_附件说明, QStringLiteral("文件附件说明未填写，确定要跳到下一编辑框么？"), 按钮_选择文件},
    };
    // An editable combo box contains a line edit that can receive events itself, so both are
    // watched and stepFor() leads both to the same step. A combo box that is not editable has no
    // line edit, hence the test.
    for (const Step &step : walk_) {
        step.field->installEventFilter(this);
        if (auto *c = qobject_cast<QComboBox *>(step.field); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
    // The button is no step, but eventFilter() treats its key releases separately.
    按钮_选择文件->installEventFilter(this);
}

// The pointer returned points into walk_, which is filled once in createControls(); changing the
// list while a step is in use would leave it dangling.
const RegisterWindow::Step *RegisterWindow::stepFor(QObject *watched) const
{
    for (const Step &step : walk_) {
        if (step.field == watched)
            return &step;
        if (auto *c = qobject_cast<QComboBox *>(step.field); c && c->lineEdit() == watched)
            return &step;
    }
    return nullptr;
}

bool RegisterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A key counts only when it was pressed here too: the release of the Enter that
    // closed a chooser or answered a question must not start the next one.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        keyPressedIn_ = watched;
    // Worked out before keyPressedIn_ is cleared below; in the other order no release would ever
    // match its press.
    const bool releaseOfOwnPress = event->type() == QEvent::KeyRelease &&
                                   !static_cast<QKeyEvent *>(event)->isAutoRepeat() && keyPressedIn_ == watched;
    // Cleared before walkOn() can ask its question. If Enter answers that question and is released
    // over the field, the pointer is null, differs from the field, and the walk does not move a
    // second time.
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        keyPressedIn_ = nullptr;
    // A key both pressed and released on the button clicks it, whichever key it is. Returning true
    // holds the release back from the button, which would otherwise click once more by itself for
    // the space bar.
    if (watched == 按钮_选择文件 && event->type() == QEvent::KeyRelease) {
        if (releaseOfOwnPress)
            按钮_选择文件->click();
        return true;
    }
    if (const Step *step = stepFor(watched)) {
        // Enter walks to the next field; it never starts a new line or presses a button.
        if (isEnterPress(event))
            return true;
        if (isEnterRelease(event)) {
            if (releaseOfOwnPress)
                walkOn(*step);
            return true;
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

// A filled field is left without a question. For an empty one the focus moves only if the user
// agrees; otherwise it stays where it is.
void RegisterWindow::walkOn(const Step &step)
{
    if (textOf(step.field).isEmpty() && !services().ask(step.question))
        return;
    step.next->setFocus(Qt::TabFocusReason);
}

void RegisterWindow::prepareNew()
{
    ensureConnected();
    按钮_新增->setEnabled(false);
    按钮_修改->setEnabled(false);
    按钮_保存->setEnabled(true);
    correcting_ = false;

    setLocked(entryControls(), false);
    clearFields();
    // A file still pending from the document before must not be stored with this one.
    attachments_.clearPending();

    const QDateTime now = services().now();
    // Only a proposal: no row holds the number yet, and storeNew() may come back with another.
    编辑框_登记号->setText(Documents::nextNumber(数据库连接1, now.date().year()));
    编辑框_登记人->setText(session().UserName);
    编辑框_来文时间->setText(DateText::toText(DateText::wallClock(now.date())));
}

// The fields are not cleared, so the number shown still names the row that save() will rewrite.
void RegisterWindow::startCorrection()
{
    ensureConnected();
    setLocked(entryControls(), false);
    按钮_新增->setEnabled(false);
    按钮_修改->setEnabled(false);
    按钮_保存->setEnabled(true);
    correcting_ = true;
}

Document RegisterWindow::registration() const
{
    Document document;
    writeFields(document);
    return document;
}

// `number` goes in as the proposal and comes out as the number stored. The year is read afresh: a
// form prepared on 31 December 2025 and saved the next day asks for a number of 2026. pathFor
// leaves the path in storedPath, so that place() uses the same one as the row.
bool RegisterWindow::storeNew(QString &number)
{
    QString storedPath;
    // The uploaded copy takes its name only once the row holds the number.
    const auto pathFor = [&](const QString &finalNumber) {
        storedPath = attachments_.pathToStore(finalNumber, 数据库连接1);
        return storedPath;
    };
    if (!Documents::registerNew(数据库连接1, number, services().now().date().year(), registration(), pathFor))
        return false;
    // Reached only after the row is stored, so a refused registration places no file.
    attachments_.place(storedPath, 数据库连接1, number, QString());
    return true;
}

// The number is fixed here, unlike in storeNew(). `before` is filled by registerAgain(), and its
// path goes to place() together with the new one, so it has to be read after the write.
bool RegisterWindow::storeCorrection(const QString &number)
{
    const QString storedPath = attachments_.pathToStore(number, 数据库连接1);
    Document corrected = registration();
    corrected.set(Document::kStoredPath, storedPath);
    Document before;
    const bool stored = bool(Documents::registerAgain(数据库连接1, number, corrected, &before));
    if (stored)
        attachments_.place(storedPath, 数据库连接1, number, before.storedPath());
    return stored;
}

void RegisterWindow::save()
{
    if (编辑框_来文单位->text().isEmpty()) {
        services().inform(QStringLiteral("请填写来文单位后再保存！"));
        return;
    }
    if (编辑框_来文字号->text().isEmpty()) {
        services().inform(QStringLiteral("请填写来文字号后再保存！"));
        return;
    }
    if (编辑框_来文标题->toPlainText().isEmpty()) {
        services().inform(QStringLiteral("请填写来文标题后再保存！"));
        return;
    }
    // The last of the input checks; all of them come before the connection is needed, and each
    // leaves the form open as it was.
    if (!numbersAccepted())
        return;
    ensureConnected();

    const QString proposed = 编辑框_登记号->text();
    QString number = proposed;
    // A write the database refused is said so; the form stays open for another try.
    if (correcting_ ? !storeCorrection(number) : !storeNew(number)) {
        services().inform(saveFailedText());
        return;
    }
    // Can happen only for a new registration. If 202600008 was proposed and the row was stored as
    // 202600009, the field changes to 202600009, which a later correction then uses as its key.
    if (number != proposed) {
        编辑框_登记号->setText(number);
        services().inform(QStringLiteral("登记号") + proposed + QStringLiteral("已被使用，本文件已改用登记号") +
                          number + QStringLiteral("。"));
    }

    按钮_保存->setEnabled(false);
    按钮_新增->setEnabled(true);
    按钮_修改->setEnabled(true);
    correcting_ = false;
    setLocked(entryControls(), true);

    closeConnection();
    MainList::refresh();
}
