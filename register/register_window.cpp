#include "register/register_window.h"

#include "platform/accessibility.h"
#include "platform/date_field.h"
#include "session/main_list.h"
#include "platform/numeric_edit.h"
#include "platform/refill_combo_box.h"
#include "platform/sender_unit_field.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/date_text.h"
#include "records/record_store.h"
#include "tables/documents.h"
#include "session/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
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

bool isEnterPress(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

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

// ---------------------------------------------------------------------------------------
// DocumentForm

const QStringList &DocumentForm::sourceItems()
{
    static const QStringList items = {
        QStringLiteral("机要送达"), QStringLiteral("普通信函"), QStringLiteral("邮政快递"), QStringLiteral("其他快递"),
        QStringLiteral("OA系统"),   QStringLiteral("领取"),     QStringLiteral("他人转达"), QStringLiteral("其他方式"),
    };
    return items;
}

const QStringList &DocumentForm::secrecyItems()
{
    static const QStringList items = {QStringLiteral("明电"), QStringLiteral("秘密"), QStringLiteral("机密"),
                                      QStringLiteral("绝密")};
    return items;
}

const QStringList &DocumentForm::urgencyItems()
{
    static const QStringList items = {QStringLiteral("平急"), QStringLiteral("加急"), QStringLiteral("特急"),
                                      QStringLiteral("特提")};
    return items;
}

DocumentForm::DocumentForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

DocumentForm::~DocumentForm() = default;

QLabel *DocumentForm::caption(QWidget *control, const char *text)
{
    const QByteArray name = QStringLiteral("标签%1").arg(++labelCount_).toUtf8();
    const QRect at = control->geometry();
    const int left = qMax(0, at.x() - 68);
    return WindowParts::captionAt(control->parentWidget(), name.constData(), QString::fromUtf8(text),
                                  QRect(left, at.y(), at.x() - 4 - left, qMin(at.height(), 24)), control);
}

QLineEdit *DocumentForm::edit(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h)
{
    auto *e = WindowParts::placed(new QLineEdit(in), name, x, y, w, h);
    if (captionText)
        caption(e, captionText);
    return e;
}

NumericEdit *DocumentForm::number(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h)
{
    auto *e = WindowParts::placed(new NumericEdit(in), name, x, y, w, h);
    caption(e, captionText);
    return e;
}

QPlainTextEdit *DocumentForm::text(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h)
{
    auto *t = WindowParts::placed(new QPlainTextEdit(in), name, x, y, w, h);
    t->setTabChangesFocus(true);
    if (captionText)
        caption(t, captionText);
    return t;
}

QComboBox *DocumentForm::combo(QWidget *in, const char *name, const char *captionText, const QStringList &items, int x,
                               int y, int w, int h)
{
    auto *c = WindowParts::placed(new QComboBox(in), name, x, y, w, h);
    // The shown text is what is stored; a text besides the items may be typed.
    c->setEditable(true);
    WindowParts::takeWholeText(c->lineEdit());
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    caption(c, captionText);
    return c;
}

QDateEdit *DocumentForm::dateField(QLineEdit *edit, const char *pickerName, int pickerWidth)
{
    const QRect at = edit->geometry();
    auto *picker = WindowParts::placed(new QDateEdit(edit->parentWidget()), pickerName, at.x(), at.y(), pickerWidth, at.height());
    // Dates are typed into the edit box; the picker is only its drop-down button.
    picker->setFocusPolicy(Qt::NoFocus);
    DateField::pair(edit, picker, false);
    return picker;
}

QPushButton *DocumentForm::button(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h)
{
    auto *b = WindowParts::placed(new QPushButton(QString::fromUtf8(captionText), in), name, x, y, w, h);
    // Enter belongs to the fields; it never presses a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void DocumentForm::connectCommonControls()
{
    SenderUnitField::pair(编辑框_来文单位, 组合框_来文单位, 数据库连接1, 记录集1);
    // Alt+Down in the unit box drops the list, so it can be reached without a mouse.
    编辑框_来文单位->installEventFilter(this);
    connect(按钮_选择文件, &QPushButton::clicked, this, &DocumentForm::chooseFile);
    connect(按钮_上传文件, &QPushButton::clicked, this, &DocumentForm::uploadFile);
}

const QString &DocumentForm::saveFailedText()
{
    static const QString text = QStringLiteral("登记信息保存失败！");
    return text;
}

bool DocumentForm::openConnectionAtCreation()
{
    if (!WindowParts::connectWindow(this, 数据库连接1, 记录集1))
        return false;
    return true;
}

void DocumentForm::ensureConnected() { WindowParts::reconnectIfClosed(数据库连接1, 记录集1); }

void DocumentForm::closeConnection()
{
    记录集1.close();
    数据库连接1.close();
}

bool DocumentForm::numbersAccepted() const
{
    for (const auto &[box, caption] : {std::pair{编辑框_来文份数, "来文份数"}, std::pair{编辑框_来文页数, "来文页数"}}) {
        if (!box->holdsWholeNumber()) {
            services().inform(QString::fromUtf8(caption) +
                              QStringLiteral("只能填写-2147483648到2147483647之间的整数，请改正后再保存！"));
            return false;
        }
    }
    return true;
}

void DocumentForm::writeCommonFields(Recordset &rs) const
{
    rs.setText("登记人", 编辑框_登记人->text());
    rs.setDate("来文时间", DateText::fromText(编辑框_来文时间->text()), true);
    rs.setDate("发文时间", DateText::fromText(编辑框_发文时间->text()), true);
    rs.setText("来文单位", 编辑框_来文单位->text());
    rs.setText("来文字号", 编辑框_来文字号->text());
    rs.setText("来源途径", 组合框_来源途径->currentText());
    rs.setInteger("来文份数", NumericEdit::valueOf(编辑框_来文份数->text()));
    rs.setInteger("来文页数", NumericEdit::valueOf(编辑框_来文页数->text()));
    rs.setText("秘级", 组合框_秘级->currentText());
    rs.setText("缓急程度", 组合框_缓急程度->currentText());
    rs.setText("来文标题", 编辑框_来文标题->toPlainText());
    rs.setText("来文摘要", 编辑框_来文摘要->toPlainText());
    rs.setText("附件说明", 编辑框_附件说明->toPlainText());
}

void DocumentForm::readCommonFields(Recordset &rs)
{
    编辑框_登记人->setText(rs.text("登记人"));
    编辑框_来文时间->setText(DateText::toDisplayText(rs.date("来文时间")));
    编辑框_发文时间->setText(DateText::toDisplayText(rs.date("发文时间")));
    编辑框_来文单位->setText(rs.text("来文单位"));
    编辑框_来文字号->setText(rs.text("来文字号"));
    组合框_来源途径->setEditText(rs.text("来源途径"));
    编辑框_来文份数->setText(QString::number(rs.integer("来文份数")));
    编辑框_来文页数->setText(QString::number(rs.integer("来文页数")));
    组合框_秘级->setEditText(rs.text("秘级"));
    组合框_缓急程度->setEditText(rs.text("缓急程度"));
    编辑框_来文标题->setPlainText(rs.text("来文标题"));
    编辑框_来文摘要->setPlainText(rs.text("来文摘要"));
    编辑框_附件说明->setPlainText(rs.text("附件说明"));
}

void DocumentForm::setLocked(const QList<QWidget *> &controls, bool locked)
{
    for (QWidget *w : controls)
        w->setEnabled(!locked);
}

QList<QWidget *> DocumentForm::commonEntryControls() const
{
    return {编辑框_登记人, 编辑框_来文时间, 日期框_来文时间, 编辑框_发文时间,   日期框_发文时间,
            编辑框_来文单位, 组合框_来文单位, 编辑框_来文字号, 组合框_来源途径, 编辑框_来文份数,
            编辑框_来文页数, 组合框_秘级,     组合框_缓急程度, 编辑框_来文标题, 编辑框_来文摘要,
            编辑框_附件说明};
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == 编辑框_来文单位 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier) && 组合框_来文单位->isEnabled()) {
            组合框_来文单位->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DocumentForm::chooseFile()
{
    const QString chosen = Attachments::choose();
    if (!chosen.isEmpty())
        编辑框_文件路径->setText(chosen);
}

void DocumentForm::uploadFile()
{
    attachments_.upload(编辑框_文件路径->text(), 编辑框_登记号->text(), 编辑框_来文字号->text());
}

// ---------------------------------------------------------------------------------------
// RegisterWindow

RegisterWindow::RegisterWindow(QWidget *parent) : DocumentForm(parent)
{
    setWindowTitle(QStringLiteral("来文登记"));
    setFixedSize(615, 446);
    createControls();
    connectCommonControls();
    connect(按钮_新增, &QPushButton::clicked, this, &RegisterWindow::prepareNew);
    connect(按钮_修改, &QPushButton::clicked, this, &RegisterWindow::startCorrection);
    connect(按钮_保存, &QPushButton::clicked, this, &RegisterWindow::save);
    Accessibility::nameControls(this);
    if (openConnectionAtCreation())
        prepareNew();
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::createControls()
{
    分组框1 = WindowParts::placed(new QGroupBox(this), "分组框1", 0, 0, 608, 136);
    编辑框_登记号 = edit(分组框1, "编辑框_登记号", "登记号", 80, 24, 104, 24);
    编辑框_登记号->setReadOnly(true);
    编辑框_来文时间 = edit(分组框1, "编辑框_来文时间", "来文时间", 263, 24, 110, 24);
    日期框_来文时间 = dateField(编辑框_来文时间, "日期框_来文时间", 129);
    编辑框_发文时间 = edit(分组框1, "编辑框_发文时间", "发文时间", 472, 24, 110, 24);
    日期框_发文时间 = dateField(编辑框_发文时间, "日期框_发文时间", 129);
    编辑框_来文单位 = edit(分组框1, "编辑框_来文单位", "来文单位", 80, 52, 296, 24);
    组合框_来文单位 = WindowParts::placed(new RefillComboBox(分组框1), "组合框_来文单位", 80, 52, 312, 24);
    编辑框_来文字号 = edit(分组框1, "编辑框_来文字号", "来文字号", 471, 52, 129, 24);
    组合框_来源途径 = combo(分组框1, "组合框_来源途径", "来源途径", sourceItems(), 79, 80, 129, 20);
    编辑框_来文份数 = number(分组框1, "编辑框_来文份数", "来文份数", 323, 80, 69, 24);
    编辑框_来文页数 = number(分组框1, "编辑框_来文页数", "来文页数", 472, 80, 128, 24);
    组合框_秘级 = combo(分组框1, "组合框_秘级", "秘级", secrecyItems(), 79, 106, 129, 20);
    组合框_缓急程度 = combo(分组框1, "组合框_缓急程度", "缓急程度", urgencyItems(), 322, 106, 73, 20);
    编辑框_登记人 = edit(分组框1, "编辑框_登记人", "登记人", 472, 106, 128, 24);

    分组框2 = WindowParts::placed(new QGroupBox(this), "分组框2", 0, 136, 608, 232);
    编辑框_来文标题 = text(分组框2, "编辑框_来文标题", "来文标题", 72, 16, 528, 40);
    编辑框_来文摘要 = text(分组框2, "编辑框_来文摘要", "来文摘要", 72, 62, 528, 64);
    编辑框_附件说明 = text(分组框2, "编辑框_附件说明", "附件说明", 72, 132, 528, 44);
    编辑框_文件路径 = edit(分组框2, "编辑框_文件路径", "文件路径", 72, 185, 408, 25);
    按钮_选择文件 = button(分组框2, "按钮_选择文件", "选择文件", 484, 185, 56, 24);
    按钮_上传文件 = button(分组框2, "按钮_上传文件", "上传文件", 543, 185, 56, 24);

    按钮_新增 = button(this, "按钮_新增", "新增", 208, 376, 64, 28);
    按钮_修改 = button(this, "按钮_修改", "修改", 284, 376, 64, 28);
    按钮_保存 = button(this, "按钮_保存", "保存", 360, 376, 64, 28);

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
    for (const Step &step : walk_) {
        step.field->installEventFilter(this);
        if (auto *c = qobject_cast<QComboBox *>(step.field); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
    按钮_选择文件->installEventFilter(this);
}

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
    const bool releaseOfOwnPress = event->type() == QEvent::KeyRelease &&
                                   !static_cast<QKeyEvent *>(event)->isAutoRepeat() && keyPressedIn_ == watched;
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        keyPressedIn_ = nullptr;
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

    setLocked(commonEntryControls(), false);
    for (QLineEdit *e : {编辑框_登记人, 编辑框_来文时间, 编辑框_发文时间, 编辑框_来文单位, 编辑框_来文字号,
                         static_cast<QLineEdit *>(编辑框_来文份数), static_cast<QLineEdit *>(编辑框_来文页数),
                         编辑框_文件路径})
        e->clear();
    for (QComboBox *c : {组合框_来源途径, 组合框_秘级, 组合框_缓急程度}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    for (QPlainTextEdit *t : {编辑框_来文标题, 编辑框_来文摘要, 编辑框_附件说明})
        t->clear();
    attachments_.clearPending();

    const QDateTime now = services().now();
    编辑框_登记号->setText(Documents::nextNumber(数据库连接1, now.date().year()));
    编辑框_登记人->setText(session().UserName);
    编辑框_来文时间->setText(DateText::toText(DateText::wallClock(now.date())));
}

void RegisterWindow::startCorrection()
{
    ensureConnected();
    setLocked(commonEntryControls(), false);
    按钮_新增->setEnabled(false);
    按钮_修改->setEnabled(false);
    按钮_保存->setEnabled(true);
    correcting_ = true;
}

void RegisterWindow::writeFields(Recordset &row, const QString &storedPath) const
{
    writeCommonFields(row);
    row.setText("存放路径", storedPath);
}

bool RegisterWindow::storeNew(QString &number)
{
    QString storedPath;
    // The uploaded copy takes its name only once the row holds the number.
    const auto fields = [&](Recordset &row, const QString &finalNumber) {
        storedPath = attachments_.pathToStore(finalNumber, 数据库连接1);
        writeFields(row, storedPath);
    };
    if (!Documents::registerNew(数据库连接1, number, services().now().date().year(), fields))
        return false;
    attachments_.place(storedPath, 数据库连接1, number, QString());
    return true;
}

bool RegisterWindow::storeCorrection(const QString &number)
{
    const QString storedPath = attachments_.pathToStore(number, 数据库连接1);
    QString previous;
    const bool stored = bool(Documents::registerAgain(数据库连接1, number, [&](Recordset &row) {
        previous = row.text("存放路径");
        writeFields(row, storedPath);
    }));
    if (stored)
        attachments_.place(storedPath, 数据库连接1, number, previous);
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
    if (number != proposed) {
        编辑框_登记号->setText(number);
        services().inform(QStringLiteral("登记号") + proposed + QStringLiteral("已被使用，本文件已改用登记号") +
                          number + QStringLiteral("。"));
    }

    按钮_保存->setEnabled(false);
    按钮_新增->setEnabled(true);
    按钮_修改->setEnabled(true);
    correcting_ = false;
    setLocked(commonEntryControls(), true);

    closeConnection();
    MainList::refresh();
}
