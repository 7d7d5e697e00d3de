// The login window driven as a user would: typing, clicking, Enter, Alt+F4, closing.
#include "platform/refill_combo_box.h"
#include "records/connection.h"
#include "records/password.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "shell/login_window.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The title of refusals and of the question behind the 取消 button; the question for Alt+F4 and
// closing has another title, defined with its rows.
const QString kInfoTitle = QStringLiteral("信息：");
const QString kChooseName = QStringLiteral("请选择用户名称！");
const QString kNoSuchUser = QStringLiteral("当前用户名不存在，请重新选择！");
const QString kWrongPassword = QStringLiteral("输入的用户密码不正确，请重新输入！");

// Adds an account row the way the settings window stores one: the password as a hash.
bool addAccount(const QString &name, const QString &password, const QString &unit, const QString &department)
{
    Connection db;
    // Failure is returned and not checked here, because QVERIFY belongs in the test function;
    // callers wrap the call in it.
    if (!RecordStore::connect(db))
        return false;
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 用户信息表"));
    rs.addNew();
    rs.setText("用户名称", name);
    rs.setText("用户密码", PasswordHash::make(password));
    rs.setText("所在单位", unit);
    rs.setText("所在部门", department);
    return rs.update();
}

// One ordinary account and one with a quote in both name and password, for the login rows that
// must cope with quotes. The second is added only if the first succeeded.
bool addFixtureAccounts()
{
    return addAccount(QStringLiteral("王明"), QStringLiteral("Secret1"), QStringLiteral("市政府办公室"),
                      QStringLiteral("秘书科")) &&
           addAccount(QStringLiteral("o'neil"), QStringLiteral("pw'1"), QStringLiteral("外事办"),
                      QStringLiteral("翻译科"));
}

// Replaces the text of a box as typing would.
void typeInto(QLineEdit *edit, const QString &text)
{
    // An empty text leaves the box empty, which the rows for an empty name and an empty password
    // depend on.
    edit->selectAll();
    edit->del();
    edit->insert(text);
}

// The name goes into the line edit of the combo box, so it need not be in the drop-down list.
void fillIn(LoginWindow &w, const QString &name, const QString &password)
{
    typeInto(w.组合框_用户名称->lineEdit(), name);
    typeInto(w.编辑框_用户密码, password);
}

// Enter is sent to the password box, where a user would be after typing. Both ways must lead to
// the same outcome, so the data rows mix them.
void pressLogin(LoginWindow &w, bool byEnter)
{
    if (byEnter)
        QTest::keyClick(w.编辑框_用户密码, Qt::Key_Return);
    else
        QTest::mouseClick(w.按钮_登录, Qt::LeftButton);
}

// Keeps the order of the list, so comparisons check the order and duplicates as well as the names.
QStringList listedNames(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

enum CancelTrigger { CancelButton, AltF4, CloseRequest };

} // namespace

// Lets the test table carry the enum in its columns. The macro must stand at global scope, hence
// its place after the unnamed namespace.
Q_DECLARE_METATYPE(CancelTrigger)

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, so a user signed in by one row cannot make the session checks of
    // the next one pass or fail.
    void init() { resetSession(); }

    void passwordBoxStartsWithPreset_data();
    void passwordBoxStartsWithPreset();
    void refusalsKeepWindowOpen_data();
    void refusalsKeepWindowOpen();
    void loginFillsSession_data();
    void loginFillsSession();
    void firstOfTwoEqualNamesDecides_data();
    void firstOfTwoEqualNamesDecides();
    void cancelAsksFirst_data();
    void cancelAsksFirst();
    void escapeDoesNotEndLogin();
    void nameListIsRefilledOnEachDrop();
};

// Without a settings file the built-in preset applies; a preset under [login] replaces it.
void LoginTest::passwordBoxStartsWithPreset_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("preset");
    QTest::newRow("no settings file") << QByteArray() << QStringLiteral("kelup");
    QTest::newRow("preset in settings") << QByteArray("[login]\npreset=abc9\n") << QStringLiteral("abc9");
}

void LoginTest::passwordBoxStartsWithPreset()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, preset);
    FakeServices fake;
    ProgramFolder folder;
    // The settings have to be written before the window is constructed, since the box is checked
    // straight after construction.
    if (!settings.isEmpty())
        folder.writeSettings(settings);
    LoginWindow window;
    QCOMPARE(window.编辑框_用户密码->text(), preset);
    QCOMPARE(window.组合框_用户名称->currentText(), QStringLiteral("admin"));
    QVERIFY(fake.messages.isEmpty());
}

// Three kinds of refusal: no name, a name without an account, and a password that does not match.
// Names and passwords are compared exactly, so a different case or a trailing blank counts as a
// different name and gives the unknown-user message, not the password one.
void LoginTest::refusalsKeepWindowOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name, button") << QString() << QStringLiteral("kelup") << false << kChooseName;
    QTest::newRow("empty name, Enter") << QString() << QStringLiteral("kelup") << true << kChooseName;
    QTest::newRow("unknown name") << QStringLiteral("nobody") << QStringLiteral("kelup") << false << kNoSuchUser;
    QTest::newRow("name differs in case") << QStringLiteral("ADMIN") << QStringLiteral("kelup") << true << kNoSuchUser;
    QTest::newRow("name with trailing blank") << QStringLiteral("admin ") << QStringLiteral("kelup") << false
                                              << kNoSuchUser;
    // This test adds no accounts, so the name is simply unknown here; loginFillsSession signs in
    // with the same name after adding it.
    QTest::newRow("quote in name") << QStringLiteral("o'neil") << QStringLiteral("kelup") << true << kNoSuchUser;
    // The quotes must count as part of the name. Were they to end the literal, '1'='1' would hold
    // for every account and the answer would no longer be "no such user".
    QTest::newRow("quote that would end the literal")
        << QStringLiteral("x' or '1'='1") << QStringLiteral("kelup") << false << kNoSuchUser;
    QTest::newRow("wrong password") << QStringLiteral("admin") << QStringLiteral("wrong") << false << kWrongPassword;
    QTest::newRow("password differs in case") << QStringLiteral("admin") << QStringLiteral("KELUP") << true
                                              << kWrongPassword;
    QTest::newRow("empty password") << QStringLiteral("admin") << QString() << false << kWrongPassword;
}

// Each refusal shows its message once per press, and the window stays as it was, as
// often as the user tries.
void LoginTest::refusalsKeepWindowOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, byEnter);
    QFETCH(QString, message);
    FakeServices fake;
    ProgramFolder folder;
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillIn(window, name, password);

    // The second press shows that the first refusal left the window usable. The message count must
    // equal the attempt, so two messages for one press would fail.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        pressLogin(window, byEnter);
        QCOMPARE(fake.messages.size(), attempt);
        QCOMPARE(fake.messages.last().text, message);
        QCOMPARE(fake.messages.last().title, kInfoTitle);
        QVERIFY(!fake.messages.last().question);
    }
    QVERIFY(window.isVisible());
    // Rejected is also the result of a dialog that has not been finished, so this only rules out
    // acceptance; the visibility check above shows that the window is still open.
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(window.组合框_用户名称->currentText(), name);
    QCOMPARE(window.编辑框_用户密码->text(), password);
    // A refused login must leave no trace in the session, not even the typed name.
    QVERIFY(session().UserName.isEmpty());
    QVERIFY(session().SignatureText.isEmpty());
    // -1 is the value while nothing has asked the program to end; cancelAsksFirst expects 0 there
    // after OK.
    QCOMPARE(fake.endedWith, -1);
}

void LoginTest::loginFillsSession_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("department");
    // The administrator has neither unit nor department, so the login must succeed with those
    // session fields empty.
    QTest::newRow("preset administrator, button")
        << QStringLiteral("admin") << QStringLiteral("kelup") << false << QString() << QString();
    QTest::newRow("typed name not in the list, Enter")
        << QStringLiteral("王明") << QStringLiteral("Secret1") << true << QStringLiteral("市政府办公室")
        << QStringLiteral("秘书科");
    QTest::newRow("quotes in name and password")
        << QStringLiteral("o'neil") << QStringLiteral("pw'1") << false << QStringLiteral("外事办")
        << QStringLiteral("翻译科");
}

void LoginTest::loginFillsSession()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, byEnter);
    QFETCH(QString, unit);
    QFETCH(QString, department);
    FakeServices fake;
    ProgramFolder folder;
    // The accounts are stored before the window is shown, but its name list stays unfilled until
    // it is dropped down. The login therefore has to look the name up in the database and not in
    // the list.
    QVERIFY(addFixtureAccounts());
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.组合框_用户名称->count(), 0); // nothing dropped down: the name is typed
    fillIn(window, name, password);

    pressLogin(window, byEnter);

    QCOMPARE(fake.texts(), QStringList());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QCOMPARE(session().UserName, name);
    QCOMPARE(session().UserUnit, unit);
    QCOMPARE(session().UserDepartment, department);
    // The signature text starts out as the department of the user, not as the name or the unit.
    QCOMPARE(session().SignatureText, department);
    QCOMPARE(fake.endedWith, -1);
}

// Both passwords belong to accounts of the same name; only the one stored first may open the
// program.
void LoginTest::firstOfTwoEqualNamesDecides_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("password of the first row") << QStringLiteral("first") << true;
    QTest::newRow("password of the second row") << QStringLiteral("second") << false;
}

void LoginTest::firstOfTwoEqualNamesDecides()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    FakeServices fake;
    ProgramFolder folder;
    const QString name = QStringLiteral("双名");
    // The order of these two calls decides the test: the account added first is the row the login
    // is expected to find.
    QVERIFY(addAccount(name, QStringLiteral("first"), QStringLiteral("甲单位"), QStringLiteral("甲部门")));
    QVERIFY(addAccount(name, QStringLiteral("second"), QStringLiteral("乙单位"), QStringLiteral("乙部门")));
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillIn(window, name, password);

    pressLogin(window, false);

    QCOMPARE(window.result() == QDialog::Accepted, accepted);
    // The second password gets the wrong-password message, which shows that the login does not go
    // on to the next row of the same name.
    QCOMPARE(fake.texts(), accepted ? QStringList() : QStringList{kWrongPassword});
    // Unit and department differ between the two accounts, so an accepted login also shows which
    // row filled the session.
    QCOMPARE(session().UserUnit, accepted ? QStringLiteral("甲单位") : QString());
    QCOMPARE(session().SignatureText, accepted ? QStringLiteral("甲部门") : QString());
}

// The 取消 button has its own question and title; Alt+F4 and a close request share another pair.
// Each trigger is run with both answers.
void LoginTest::cancelAsksFirst_data()
{
    QTest::addColumn<CancelTrigger>("trigger");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("title");
    const QString buttonQuestion = QStringLiteral("确定要取消登录吗？");
    const QString hotKeyQuestion = QStringLiteral("确定要取消登录么？！");
    const QString hotKeyTitle = QStringLiteral("提示：");
    QTest::newRow("取消 button, OK") << CancelButton << true << buttonQuestion << kInfoTitle;
    QTest::newRow("取消 button, Cancel") << CancelButton << false << buttonQuestion << kInfoTitle;
    QTest::newRow("Alt+F4, OK") << AltF4 << true << hotKeyQuestion << hotKeyTitle;
    QTest::newRow("Alt+F4, Cancel") << AltF4 << false << hotKeyQuestion << hotKeyTitle;
    QTest::newRow("close request, OK") << CloseRequest << true << hotKeyQuestion << hotKeyTitle;
    QTest::newRow("close request, Cancel") << CloseRequest << false << hotKeyQuestion << hotKeyTitle;
}

// OK ends the program with exit code 0; Cancel leaves the login window open.
void LoginTest::cancelAsksFirst()
{
    QFETCH(CancelTrigger, trigger);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, title);
    FakeServices fake;
    // The answer is queued before the trigger, because the question is asked and answered while
    // the click, key or close() is still being processed.
    fake.answers << answer;
    ProgramFolder folder;
    LoginWindow window;
    window.show();
    window.activateWindow();
    // Waits for the window to be active, and not just visible, before the keyboard trigger is
    // sent.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    switch (trigger) {
    case CancelButton: QTest::mouseClick(window.按钮_取消, Qt::LeftButton); break;
    case AltF4: QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier); break;
    case CloseRequest: window.close(); break;
    }

    // Exactly one question, so closing the window after OK must not ask a second time.
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages[0].text, question);
    QCOMPARE(fake.messages[0].title, title);
    QVERIFY(fake.messages[0].question);
    // The fake records the exit code and lets the test run on, so the checks below are reached
    // after OK as well.
    QCOMPARE(fake.endedWith, answer ? 0 : -1);
    if (!answer)
        QVERIFY(window.isVisible());
    // Giving up must never look like a login to the caller, whichever answer was given.
    QVERIFY(window.result() != QDialog::Accepted);
    QVERIFY(session().UserName.isEmpty());
}

// A QDialog normally rejects itself on Escape, which would close the login without a question. The
// key is sent both to the password box and to the window itself, and neither may close it, ask
// anything or end the program.
void LoginTest::escapeDoesNotEndLogin()
{
    FakeServices fake;
    ProgramFolder folder;
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(window.编辑框_用户密码, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Escape);

    QVERIFY(window.isVisible());
    QVERIFY(fake.messages.isEmpty());
    QCOMPARE(fake.endedWith, -1);
}

// Every drop-down lists the accounts as they are now, each once, and keeps the
// typed name.
void LoginTest::nameListIsRefilledOnEachDrop()
{
    FakeServices fake;
    ProgramFolder folder;
    QVERIFY(addAccount(QStringLiteral("王明"), QStringLiteral("x"), QString(), QString()));
    LoginWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RefillComboBox *box = window.组合框_用户名称;

    // The first drop fills the list. The admin account comes with the program folder, 王明 was added
    // above, and the name in the box stays as it was.
    box->showPopup();
    QCOMPARE(listedNames(box), (QStringList{QStringLiteral("admin"), QStringLiteral("王明")}));
    QCOMPARE(box->currentText(), QStringLiteral("admin"));
    box->hidePopup();

    // Added while the window is open, so it can appear only if the next drop reads the accounts
    // again. The expected list has three names, not five, so the old entries must be cleared
    // first.
    QVERIFY(addAccount(QStringLiteral("李华"), QStringLiteral("y"), QString(), QString()));
    // The typed text is the beginning of 李华, a name that is about to be listed. It must stay as
    // typed and not be completed or replaced by an entry.
    typeInto(box->lineEdit(), QStringLiteral("李"));
    box->showPopup();
    QCOMPARE(listedNames(box),
             (QStringList{QStringLiteral("admin"), QStringLiteral("王明"), QStringLiteral("李华")}));
    QCOMPARE(box->currentText(), QStringLiteral("李"));
    box->hidePopup();
    QVERIFY(fake.messages.isEmpty());
}

// Creates the application and runs the private slots. The .moc file is included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(LoginTest)
#include "tst_login.moc"
