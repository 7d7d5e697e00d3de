/*
 * Builds and runs the part of the document form that the register window and the edit window
 * share, from the DocumentFields table. createFields() makes the controls of one group box and
 * records each in fields_, and the reading, writing, clearing and locking methods walk that list
 * instead of naming controls. The control members are only shortcuts into fields_, looked up by
 * column. A window creates its groups and buttons first, then calls connectCommonControls();
 * before a save, numbersAccepted() has to pass before writeFields() fills the Document.
 * Attachments holds an uploaded file until the save.
 */
#include "register/document_form.h"

#include "platform/date_field.h"
#include "platform/numeric_edit.h"
#include "platform/refill_combo_box.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "register/sender_unit_field.h"
#include "tables/documents.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

DocumentForm::DocumentForm(QWidget *parent, DocumentFields::Window window)
    : QDialog(parent), window_(window)
{
    // Setting the flags outright replaces the dialog defaults, so the title bar gets a system menu
    // and a close button but no minimise, maximise or help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

DocumentForm::~DocumentForm() = default;

// Places the label in the 68 pixels left of the control, ending 4 pixels before it: a control at x
// = 80 gets a label from 12, 64 wide. At x = 40 the left edge stops at 0 and the width shrinks to
// 36. The height is capped at 24, so the caption of a tall text area stays level with its first
// line.
QLabel *DocumentForm::caption(QWidget *control, const char *text)
{
    // The running number gives each caption of the form its own object name.
    const QByteArray name = QStringLiteral("标签%1").arg(++labelCount_).toUtf8();
    const QRect at = control->geometry();
    const int left = qMax(0, at.x() - 68);
    return WindowParts::captionAt(control->parentWidget(), name.constData(), QString::fromUtf8(text),
                                  QRect(left, at.y(), at.x() - 4 - left, qMin(at.height(), 24)), control);
}

void DocumentForm::createFields(int group, QWidget *box)
{
    for (const DocumentFields::Field &field : DocumentFields::all())
        if (field.group == group && field.shownIn(window_))
            createField(field, box);
    // Repeated after each group, because the shortcuts can only find controls already in fields_.
    nameCommonControls();
}

void DocumentForm::createField(const DocumentFields::Field &field, QWidget *box)
{
    using DocumentFields::Kind;
    const QRect at = field.placeIn(window_);
    QWidget *entry = nullptr;
    switch (field.kind) {
    case Kind::Text:
    case Kind::Date:
    case Kind::Unit:
        entry = WindowParts::placed(new QLineEdit(box), field.control, at.x(), at.y(), at.width(), at.height());
        break;
    case Kind::Count:
        entry = WindowParts::placed(new NumericEdit(box), field.control, at.x(), at.y(), at.width(), at.height());
        break;
    case Kind::LongText: {
        auto *t = WindowParts::placed(new QPlainTextEdit(box), field.control, at.x(), at.y(), at.width(), at.height());
        // Without this, Tab would be typed into the text and the keyboard could not leave the
        // area.
        t->setTabChangesFocus(true);
        entry = t;
        break;
    }
    case Kind::Choice: {
        auto *c = WindowParts::placed(new QComboBox(box), field.control, at.x(), at.y(), at.width(), at.height());
        // The shown text is what is stored; a text besides the items may be typed.
        c->setEditable(true);
        // The inner line edit exists only once the combo box is editable, so this has to follow
        // setEditable().
        WindowParts::takeWholeText(c->lineEdit());
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(field.items);
        // Adding items to an empty combo box selects the first one; deselecting it keeps a new
        // form from storing a choice nobody made.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        entry = c;
        break;
    }
    }
    if (field.caption)
        caption(entry, field.caption);

    QWidget *companion = nullptr;
    const QByteArray companionName = DocumentFields::companionName(field).toUtf8();
    if (field.kind == Kind::Date) {
        auto *picker = WindowParts::placed(new QDateEdit(box), companionName.constData(), at.x(), at.y(),
                                           field.pickerWidth, at.height());
        // Dates are typed into the edit box; the picker is only its drop-down button.
        picker->setFocusPolicy(Qt::NoFocus);
        DateField::pair(static_cast<QLineEdit *>(entry), picker, false);
        companion = picker;
    } else if (field.kind == Kind::Unit) {
        // The drop-down lies under the box, only its arrow button showing to its right.
        companion = WindowParts::placed(new RefillComboBox(box), companionName.constData(), at.x(), at.y(),
                                        at.width() + 16, at.height());
    }
    // Keeps a pointer into the list that DocumentFields::all() returns, so that list must stay
    // unchanged for as long as the form lives.
    fields_.append({&field, entry, companion});
}

// Compares the column names by content, not by address. A column that has no control in this
// window, or whose group is not built yet, gives three null pointers.
DocumentForm::Placed DocumentForm::placedOf(const char *column) const
{
    for (const Placed &p : fields_)
        if (qstrcmp(p.field->column, column) == 0)
            return p;
    return {nullptr, nullptr, nullptr};
}

void DocumentForm::nameCommonControls()
{
    编辑框_登记号 = entryOf<QLineEdit>("登记号");
    编辑框_来文时间 = entryOf<QLineEdit>("来文时间");
    日期框_来文时间 = companionOf<QDateEdit>("来文时间");
    编辑框_发文时间 = entryOf<QLineEdit>("发文时间");
    日期框_发文时间 = companionOf<QDateEdit>("发文时间");
    编辑框_来文单位 = entryOf<QLineEdit>("来文单位");
    组合框_来文单位 = companionOf<RefillComboBox>("来文单位");
    编辑框_来文字号 = entryOf<QLineEdit>("来文字号");
    组合框_来源途径 = entryOf<QComboBox>("来源途径");
    编辑框_来文份数 = entryOf<NumericEdit>("来文份数");
    编辑框_来文页数 = entryOf<NumericEdit>("来文页数");
    组合框_秘级 = entryOf<QComboBox>("秘级");
    组合框_缓急程度 = entryOf<QComboBox>("缓急程度");
    编辑框_登记人 = entryOf<QLineEdit>("登记人");
    编辑框_来文标题 = entryOf<QPlainTextEdit>("来文标题");
    编辑框_来文摘要 = entryOf<QPlainTextEdit>("来文摘要");
    编辑框_附件说明 = entryOf<QPlainTextEdit>("附件说明");
    编辑框_文件路径 = entryOf<QLineEdit>("存放路径");
}

QPushButton *DocumentForm::button(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h)
{
    auto *b = WindowParts::placed(new QPushButton(QString::fromUtf8(captionText), in), name, x, y, w, h);
    // Enter belongs to the fields; it never presses a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The unit box, its drop-down and both file buttons must exist by now, since they are used here
// directly.
void DocumentForm::connectCommonControls()
{
    SenderUnitField::pair(编辑框_来文单位, 组合框_来文单位, 数据库连接1);
    // Alt+Down in the unit box drops the list, so it can be reached without a mouse.
    编辑框_来文单位->installEventFilter(this);
    connect(按钮_选择文件, &QPushButton::clicked, this, &DocumentForm::chooseFile);
    connect(按钮_上传文件, &QPushButton::clicked, this, &DocumentForm::uploadFile);
}

const QString &DocumentForm::saveFailedText()
{
    // A function-local static, so the returned reference stays valid after the call.
    static const QString text = QStringLiteral("登记信息保存失败！");
    return text;
}

bool DocumentForm::openConnectionAtCreation() { return WindowParts::connectWindow(this, 数据库连接1); }

void DocumentForm::ensureConnected() { WindowParts::reconnectIfClosed(数据库连接1); }

void DocumentForm::closeConnection() { 数据库连接1.close(); }

// Stops at the first count box that fails and names it by its caption, so one message appears per
// attempt. writeFields() converts the counts without reporting anything, which is why this check
// comes first.
bool DocumentForm::numbersAccepted() const
{
    for (const Placed &p : fields_) {
        if (p.field->kind == DocumentFields::Kind::Count && !static_cast<NumericEdit *>(p.entry)->holdsWholeNumber()) {
            services().inform(QString::fromUtf8(p.field->caption) +
                              QStringLiteral("只能填写-2147483648到2147483647之间的整数，请改正后再保存！"));
            return false;
        }
    }
    return true;
}

// Fields marked Own are skipped: the document number and the file path remain for the window to
// set.
void DocumentForm::writeFields(Document &document) const
{
    using DocumentFields::Kind;
    for (const Placed &p : fields_) {
        if (p.field->use != DocumentFields::Use::Stored)
            continue;
        const QString column = QString::fromUtf8(p.field->column);
        switch (p.field->kind) {
        case Kind::Text:
        case Kind::Unit:
            document.set(column, static_cast<QLineEdit *>(p.entry)->text());
            break;
        case Kind::Date: {
            const QString text = static_cast<QLineEdit *>(p.entry)->text();
            // An emptied box with keptWhenEmptied leaves the column untouched, so the Document
            // keeps the date it was loaded with; without the flag the empty text goes through
            // DateText::fromText() and is set.
            if (!(text.isEmpty() && p.field->keptWhenEmptied))
                document.set(column, DateText::fromText(text));
            break;
        }
        case Kind::Count:
            document.set(column, NumericEdit::valueOf(static_cast<QLineEdit *>(p.entry)->text()));
            break;
        case Kind::Choice:
            document.set(column, static_cast<QComboBox *>(p.entry)->currentText());
            break;
        case Kind::LongText:
            document.set(column, static_cast<QPlainTextEdit *>(p.entry)->toPlainText());
            break;
        }
    }
}

void DocumentForm::readFields(const Document &document)
{
    using DocumentFields::Kind;
    for (const Placed &p : fields_) {
        if (p.field->use != DocumentFields::Use::Stored)
            continue;
        const QString column = QString::fromUtf8(p.field->column);
        switch (p.field->kind) {
        case Kind::Text:
        case Kind::Unit:
            static_cast<QLineEdit *>(p.entry)->setText(document.text(column));
            break;
        case Kind::Date:
            static_cast<QLineEdit *>(p.entry)->setText(DateText::toDisplayText(document.date(column)));
            break;
        case Kind::Count:
            static_cast<QLineEdit *>(p.entry)->setText(QString::number(document.integer(column)));
            break;
        case Kind::Choice:
            // Sets only the shown text, so a stored value that is not among the items still
            // appears and is written back unchanged.
            static_cast<QComboBox *>(p.entry)->setEditText(document.text(column));
            break;
        case Kind::LongText:
            static_cast<QPlainTextEdit *>(p.entry)->setPlainText(document.text(column));
            break;
        }
    }
}

// Unlike readFields() and writeFields(), this also empties the Own fields, number and file path
// included. A pending upload in attachments_ is not touched.
void DocumentForm::clearFields()
{
    for (const Placed &p : fields_) {
        // Count boxes are line edits too and are cleared by this branch.
        if (auto *e = qobject_cast<QLineEdit *>(p.entry)) {
            e->clear();
        } else if (auto *c = qobject_cast<QComboBox *>(p.entry)) {
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(p.entry)) {
            t->clear();
        }
    }
}

void DocumentForm::setLocked(const QList<QWidget *> &controls, bool locked)
{
    for (QWidget *w : controls)
        w->setEnabled(!locked);
}

// The controls to lock after a save, each with its picker or drop-down, so that a locked value
// cannot be changed through its companion. Own controls are left out.
QList<QWidget *> DocumentForm::entryControls() const
{
    QList<QWidget *> controls;
    for (const Placed &p : fields_) {
        if (p.field->use != DocumentFields::Use::Stored)
            continue;
        controls << p.entry;
        if (p.companion)
            controls << p.companion;
    }
    return controls;
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == 编辑框_来文单位 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A disabled drop-down stays shut, so the shortcut cannot get round a locked form.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) && 组合框_来文单位->isEnabled()) {
            组合框_来文单位->showPopup();
            // The key is used up here and does not reach the box.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DocumentForm::chooseFile()
{
    const QString chosen = Attachments::choose();
    // A cancelled chooser returns an empty path, and the earlier one then stays in the box.
    if (!chosen.isEmpty())
        编辑框_文件路径->setText(chosen);
}

// The path box supplies the source file and is not changed by the upload; the resulting stored
// path waits in attachments_. The result is ignored because upload() itself tells the user how it
// went.
void DocumentForm::uploadFile()
{
    attachments_.upload(编辑框_文件路径->text(), 编辑框_登记号->text(), 编辑框_来文字号->text(), 数据库连接1);
}
