/*
 * Signs the user in and fills the Session that the rest of the program reads. The constructor
 * builds the controls, connects them and then opens the connection that refillNames() and logIn()
 * work on. The dialog ends in two ways: logIn() accepts it after a successful sign-in, and
 * askToCancel() rejects it after a confirmation and ends the program. loggedIn_ tells closeEvent()
 * which of the two applies.
 */
#include "shell/login_window.h"

#include "platform/accessibility.h"
#include "platform/refill_combo_box.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "platform/settings.h"
#include "shell/pictures.h"
#include "session/session.h"
#include "records/audit_log.h"
#include "tables/accounts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

using WindowParts::placed;

namespace {

const QString kChooseName = QStringLiteral("请选择用户名称！");
const QString kNoSuchUser = QStringLiteral("当前用户名不存在，请重新选择！");
const QString kWrongPassword = QStringLiteral("输入的用户密码不正确，请重新输入！");
const QString kAskCancelButton = QStringLiteral("确定要取消登录吗？");
const QString kAskCancelHotKey = QStringLiteral("确定要取消登录么？！");
const QString kHotKeyTitle = QStringLiteral("提示：");

QLabel *caption(QWidget *parent, const char *name, const QString &text, int y)
{
    return WindowParts::captionAt(parent, name, text, QRect(24, y, 66, 20));
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x)
{
    auto *b = placed(new QPushButton(text, parent), name, x, 200, 70, 25);
    // Enter in the password box logs in once; no button may be pressed by it as well.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

LoginWindow::LoginWindow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(379, 251);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Pictures::windowColour());
    setPalette(colours);
    setAutoFillBackground(true);
    // Loaded once here; paintEvent() draws it again at each repaint.
    background_ = Pictures::loginBackground();

    createControls();
    connectControls();
    // Replaces the text createControls() gave the label.
    titleLabel->setText(QStringLiteral("VelmoraV2.2"));
    openConnection();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::createControls()
{
    titleLabel = placed(new QLabel(QStringLiteral("Velmora"), this), "透明标签1", 24, 56, 328, 32);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    QPalette titleColours = titleLabel->palette();
    titleColours.setColor(QPalette::WindowText, QColor(110, 55, 20));
    titleLabel->setPalette(titleColours);

    nameCaption = caption(this, "标签1", QStringLiteral("用户名称"), 93);
    组合框_用户名称 = placed(new RefillComboBox(this), "组合框_用户名称", 96, 93, 232, 20);
    组合框_用户名称->setEditable(true);
    // Without this, Enter in the editable box would add the typed name to the list as if it were
    // an account.
    组合框_用户名称->setInsertPolicy(QComboBox::NoInsert);
    组合框_用户名称->setEditText(QStringLiteral("admin"));

    passwordCaption = caption(this, "标签2", QStringLiteral("用户密码"), 118);
    编辑框_用户密码 = placed(new QLineEdit(Settings::loginPreset(), this), "编辑框_用户密码", 96, 118, 232, 20);
    编辑框_用户密码->setEchoMode(QLineEdit::Password);
    // Every character shows as "*".
    编辑框_用户密码->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    按钮_登录 = button(this, "按钮_登录", QStringLiteral("登录"), 88);
    按钮_取消 = button(this, "按钮_取消", QStringLiteral("取消"), 224);

    Accessibility::setCaption(nameCaption, 组合框_用户名称);
    Accessibility::setCaption(passwordCaption, 编辑框_用户密码);
    Accessibility::nameControls(this);
}

void LoginWindow::connectControls()
{
    // The names are queried when the list is about to open, not when the window is built.
    connect(组合框_用户名称, &RefillComboBox::aboutToDrop, this, &LoginWindow::refillNames);
    connect(编辑框_用户密码, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    connect(按钮_登录, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(按钮_取消, &QPushButton::clicked, this, [this] { askToCancel(kAskCancelButton, Services::defaultTitle()); });
    auto *hotKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(hotKey, &QShortcut::activated, this, [this] { askToCancel(kAskCancelHotKey, kHotKeyTitle); });
}

void LoginWindow::openConnection() { WindowParts::connectWindow(this, 数据库连接1); }

// The list always shows the accounts as they are now; the typed text stays.
void LoginWindow::refillNames()
{
    // Kept aside because clearing and refilling the list changes the text in the box.
    const QString typed = 组合框_用户名称->currentText();
    组合框_用户名称->clear();
    组合框_用户名称->addItems(Accounts::names(数据库连接1));
    // A name not in the list gives -1, which empties the box, so the text is put back afterwards.
    // With "adm" typed and only "admin" listed, nothing is selected and "adm" stays.
    组合框_用户名称->setCurrentIndex(组合框_用户名称->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive));
    组合框_用户名称->setEditText(typed);
}

void LoginWindow::logIn()
{
    const QString name = 组合框_用户名称->currentText();
    if (name.isEmpty()) {
        services().inform(kChooseName);
        return;
    }
    // Read further down only after a successful sign-in.
    Accounts::Account account;
    const Accounts::SignIn found = Accounts::signIn(数据库连接1, name, 编辑框_用户密码->text(), account);
    // The log of changes tells who changed what from here on, by the program's clock.
    AuditLog::setClock([] { return services().now(); });
    // A failed attempt leaves the log without an account, so nothing is put down to a user who did
    // not get in; the name tried goes to logSignIn() separately.
    AuditLog::setAccount(found == Accounts::SignIn::SignedIn ? name : QString());
    // Comes before the early return below so that failed attempts are logged too.
    Accounts::logSignIn(数据库连接1, name, found);
    if (found != Accounts::SignIn::SignedIn) {
        // The dialog stays open after the message, and the user can try again.
        services().inform(found == Accounts::SignIn::NoSuchName ? kNoSuchUser : kWrongPassword);
        return;
    }
    Session &s = session();
    s.UserName = name;
    s.UserUnit = account.unit;
    s.UserDepartment = account.department;
    s.SignatureText = account.department;
    // Set before accept(), so that a close event from then on passes without the question.
    loggedIn_ = true;
    accept();
}

void LoginWindow::askToCancel(const QString &question, const QString &title)
{
    if (!services().ask(question, title))
        return;
    // The window ends first (its modal loop returns), then the program goes through the
    // event loop; the start-up sees no signed-in user and goes no further.
    QDialog::done(QDialog::Rejected);
    services().endProgram(0);
}

// QDialog calls reject() on Escape; the empty body keeps that key from closing the window without
// a question. This is also why askToCancel() ends the dialog through done().
void LoginWindow::reject() {}

void LoginWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Painted on the dialog itself, so the controls, being child widgets, appear on top of it.
    QPainter(this).drawPixmap(0, 0, background_);
}

void LoginWindow::closeEvent(QCloseEvent *event)
{
    // After a sign-in, or once the window is hidden, there is nothing left to ask. Otherwise the
    // event is refused first, so answering no simply leaves the window open, and a yes closes it
    // through askToCancel().
    if (loggedIn_ || !isVisible()) {
        event->accept();
        return;
    }
    event->ignore();
    askToCancel(kAskCancelHotKey, kHotKeyTitle);
}
