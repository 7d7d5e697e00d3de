// The accounts tab of the settings window, driven through its controls: adding,
// duplicate names (on 新增 and on a rename), the administrator's rules, passwords kept
// as hashes and kept when the box is left empty, deletion with its refusals and
// question, the selection that belongs to the window, the signature after a save, and
// a new account signing in.
#include "admin/settings_window.h"
#include "platform/grid.h"
#include "records/password.h"
#include "records/recordset.h"
#include "platform/refill_combo_box.h"
#include "shell/login_window.h"
#include "session/session.h"
#include "tests/admin/admin_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QHash>
#include <QtTest>

namespace {

const QString kNameTaken = QStringLiteral("当前填入的用户名称已存在，请更换名称！");
const QString kNothingToDelete = QStringLiteral("没有选择可删除的用户！");
const QString kAdminKept = QStringLiteral("admin用户不能删除！");
const QString kDeleteQuestion = QStringLiteral("确定要删除当前选中的用户么？");

// The fixture's hashes repeat from case to case; each pair is checked once.
bool matches(const QString &hash, const QString &password)
{
    static QHash<QPair<QString, QString>, bool> known;
    const auto key = qMakePair(hash, password);
    // Mismatches are stored as well as matches, so a wrong password is not hashed again either. A
    // pair's result cannot change, so entries need no clearing.
    if (!known.contains(key))
        known.insert(key, PasswordHash::matches(hash, password));
    return known.value(key);
}

// name/unit/department/password of every account, in the order of their numbers. A
// hash is checked only against the password `expected` names for that account (hashes
// are slow to check on purpose); "?" when it does not match.
QStringList accounts(Connection &db, const QStringList &expected)
{
    QHash<QString, QString> passwords;
    // The password is everything after the third slash, so it may itself contain slashes; a slash
    // in the name, unit or department would shift the fields. "李四/财政局/预算科/ls" gives the name 李四
    // and the password ls.
    for (const QString &e : expected)
        passwords.insert(e.section(QLatin1Char('/'), 0, 0), e.section(QLatin1Char('/'), 3));
    QStringList out;
    for (const QVariantList &row : rowsOf(db, QStringLiteral("用户信息表"))) {
        const QString name = row[1].toString();
        // An account that is not in `expected` is tried against an empty password. Its name still
        // makes the lists differ, so it cannot slip through.
        const QString password = matches(row[2].toString(), passwords.value(name)) ? passwords.value(name)
                                                                                   : QStringLiteral("?");
        out << QStringList{name, row[3].toString(), row[4].toString(), password}.join(QLatin1Char('/'));
    }
    return out;
}

// Looks in grid column 2, the user name; in the table row itself the name is column 1, because the
// grid puts a sequence number in front. Returns -1 when no row has the name.
int gridRowOf(SettingsWindow &w, const QString &name)
{
    const GridModel *m = w.accountGrid->grid();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->cell(r, 2) == name)
            return r;
    return -1;
}

// Runs one step of a case: "select NAME", "title" (a click on the title row), "new",
// "edit", "save", "delete", "cancel next" (the next question is answered Cancel), or
// "FIELD=TEXT" for 名称, 密码, 单位, 部门.
void step(SettingsWindow &w, FakeServices &fake, const QString &s)
{
    if (s.startsWith(QStringLiteral("select "))) {
        const int row = gridRowOf(w, s.mid(7));
        // QVERIFY2 returns from this helper alone, not from the test that called it, so a caller
        // that must stop at the first failure has to ask QTest::currentTestFailed().
        QVERIFY2(row >= 0, qPrintable(s));
        w.accountGrid->setCurrentIndex(w.accountGrid->grid()->index(row, 2));
    } else if (s == QStringLiteral("title")) {
        emit w.accountGrid->horizontalHeader()->sectionClicked(1);
    } else if (s == QStringLiteral("new")) {
        // click() does nothing on a disabled button, so a step the window has locked passes
        // silently here and shows up later in the messages or the stored rows.
        w.按钮_新增用户->click();
    } else if (s == QStringLiteral("edit")) {
        w.按钮_修改用户->click();
    } else if (s == QStringLiteral("save")) {
        w.按钮_保存用户->click();
    } else if (s == QStringLiteral("delete")) {
        w.按钮_删除用户->click();
    } else if (s == QStringLiteral("cancel next")) {
        // Queues the answer without touching the window, so this step has to stand before the one
        // that raises the question.
        fake.answers << false;
    } else {
        const QString field = s.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so the text may contain further ones. An
        // empty remainder clears the box.
        const QString text = s.section(QLatin1Char('='), 1);
        // Any field name other than the first three falls through to the department box, so a
        // misspelt one types there without an error.
        QLineEdit *box = field == QStringLiteral("名称")   ? w.编辑框_用户名称
                         : field == QStringLiteral("密码") ? w.编辑框_用户密码
                         : field == QStringLiteral("单位") ? w.编辑框_所在单位
                                                           : w.编辑框_所在部门;
        // setText() works even on a disabled or read-only box. This check makes the step fail
        // wherever a user could not have typed.
        QVERIFY2(box->isEnabled() && !box->isReadOnly(), qPrintable(s));
        box->setText(text);
    }
}

// The fixture's accounts in number order, in the name/unit/department/password form that
// accounts() returns. Cases pick them by index, so the order matters; admin has neither unit nor
// department.
const QStringList kShipped = {QStringLiteral("admin///kelup"), QStringLiteral("张三/市政府/办公室/zs"),
                              QStringLiteral("李四/财政局/预算科/ls")};

} // namespace

class SettingsAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void gridShowsNoPasswords();
    void adminNameReadOnly();
    void modesAndLocks();
    void selectionBelongsToTheWindow();
    void signatureFollowsTheSavedAccount_data();
    void signatureFollowsTheSavedAccount();
    void newAccountSignsIn();
};

void SettingsAccountsTest::cases_data()
{
    // Each row gives the steps, the exact messages in order, and the accounts expected afterwards.
    // The last column also supplies the passwords that the stored hashes are checked against.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");
    const QString pw = QStringLiteral("pw1");

    QTest::newRow("add") << QStringList{"new", "名称=王五", "密码=pw1", "单位=教育局", "部门=人事科", "save"}
                         << QStringList{} << (kShipped + QStringList{"王五/教育局/人事科/pw1"});
    // For a new account an empty box means an empty password, and it is still stored as a hash.
    // For an existing account the same empty box means that the old password stays.
    QTest::newRow("add with an empty password")
        << QStringList{"new", "名称=王五", "save"} << QStringList{} << (kShipped + QStringList{"王五///"});
    QTest::newRow("add refused for a taken name")
        << QStringList{"new", "名称=张三", "密码=pw1", "save"} << QStringList{kNameTaken} << kShipped;
    QTest::newRow("a second admin refused")
        << QStringList{"new", "名称=admin", "save"} << QStringList{kNameTaken} << kShipped;
    // Together with the refused second admin this fixes the comparison as case-sensitive: "admin"
    // is taken, "Admin" is free.
    QTest::newRow("names compare exactly: Admin is another name")
        << QStringList{"new", "名称=Admin", "密码=pw1", "save"} << QStringList{}
        << (kShipped + QStringList{"Admin///pw1"});
    QTest::newRow("rename to a taken name refused")
        << QStringList{"select 李四", "edit", "名称=张三", "save"} << QStringList{kNameTaken} << kShipped;
    // The account keeps its place and its password ls, so a rename changes the existing row and
    // does not add a new one.
    QTest::newRow("rename to a free name")
        << QStringList{"select 李四", "edit", "名称=李小四", "save"} << QStringList{}
        << QStringList{kShipped[0], kShipped[1], "李小四/财政局/预算科/ls"};
    QTest::newRow("password kept when the box is left empty")
        << QStringList{"select 张三", "edit", "单位=区政府", "save"} << QStringList{}
        << QStringList{kShipped[0], "张三/区政府/办公室/zs", kShipped[2]};
    QTest::newRow("password changed when typed")
        << QStringList{"select 张三", "edit", "密码=pw1", "save"} << QStringList{}
        << QStringList{kShipped[0], "张三/市政府/办公室/pw1", kShipped[2]};
    // There is no 名称 step because the name box is read-only for admin, and step() would fail on
    // it.
    QTest::newRow("admin modified, name kept")
        << QStringList{"select admin", "edit", "部门=信息科", "密码=pw1", "save"} << QStringList{}
        << QStringList{"admin//信息科/pw1", kShipped[1], kShipped[2]};
    // These characters have a meaning in SQL strings or LIKE patterns. A value pasted into a
    // statement would break at the first quote; here each must come back unchanged.
    QTest::newRow("quotes, brackets and percent signs stored literally")
        << QStringList{"new", "名称=O'Brien [x] 100%", "密码=a'b%", "单位=a'; drop table 用户信息表;--", "部门=[%_]", "save"}
        << QStringList{} << (kShipped + QStringList{"O'Brien [x] 100%/a'; drop table 用户信息表;--/[%_]/a'b%"});
    QTest::newRow("delete refused for admin, before any question")
        << QStringList{"select admin", "delete"} << QStringList{kAdminKept} << kShipped;
    QTest::newRow("delete refused with nothing chosen")
        << QStringList{"delete"} << QStringList{kNothingToDelete} << kShipped;
    QTest::newRow("a click on the title row chooses nothing")
        << QStringList{"select 张三", "title", "delete"} << QStringList{kNothingToDelete} << kShipped;
    // The question is still recorded when it is answered with Cancel, so the message list is the
    // same as for a confirmed delete and the stored rows make the difference.
    QTest::newRow("delete cancelled keeps the account")
        << QStringList{"select 张三", "cancel next", "delete"} << QStringList{kDeleteQuestion} << kShipped;
    QTest::newRow("delete confirmed")
        << QStringList{"select 张三", "delete"} << QStringList{kDeleteQuestion} << QStringList{kShipped[0], kShipped[2]};
    // The first delete must also clear the selection. Otherwise the second would ask its question
    // again for an account that is gone.
    QTest::newRow("delete twice: the deleted account is no longer chosen")
        << QStringList{"select 张三", "delete", "delete"} << QStringList{kDeleteQuestion, kNothingToDelete}
        << QStringList{kShipped[0], kShipped[2]};
    Q_UNUSED(pw);
}

void SettingsAccountsTest::cases()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    AdminFolder f;
    // The window is given no connection, so the fixture has to exist before it. Being declared
    // first, the fixture is also destroyed last.
    SettingsWindow w;
    for (const QString &s : steps) {
        step(w, f.fake, s);
        // Later steps would act on a window in the wrong state and bury the real failure under
        // others.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(f.fake.texts(), messages);
    // `stored` is passed in as well as compared: it names the password to try for each account,
    // and a hash that does not match shows as "?" in the difference.
    QCOMPARE(accounts(f.db, stored), stored);
    // Every stored password is a hash.
    for (const QVariantList &row : rowsOf(f.db, QStringLiteral("用户信息表")))
        QVERIFY(PasswordHash::isHash(row[2].toString()));
    // The grid shows what is stored.
    QCOMPARE(w.accountGrid->grid()->rowCount(), stored.size());
}

void SettingsAccountsTest::gridShowsNoPasswords()
{
    AdminFolder f;
    SettingsWindow w;
    const GridModel *m = w.accountGrid->grid();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->title(c);
    QCOMPARE(titles, (QStringList{"序号", "用户编号", "用户名称", "所在单位", "所在部门"}));
    step(w, f.fake, QStringLiteral("select 张三"));
    QCOMPARE(w.编辑框_用户名称->text(), QStringLiteral("张三"));
    QCOMPARE(w.编辑框_所在单位->text(), QStringLiteral("市政府"));
    // The box stays empty when an account is chosen, which is what lets an untouched box mean
    // "keep the password" on saving.
    QCOMPARE(w.编辑框_用户密码->text(), QString());
    QCOMPARE(w.编辑框_用户密码->echoMode(), QLineEdit::Password);
}

void SettingsAccountsTest::adminNameReadOnly()
{
    AdminFolder f;
    SettingsWindow w;
    step(w, f.fake, QStringLiteral("select admin"));
    // The lock comes with the selection, before 修改 is pressed, and pressing it must not lift the
    // lock.
    QVERIFY(w.编辑框_用户名称->isReadOnly());
    w.按钮_修改用户->click();
    QVERIFY(w.编辑框_用户名称->isReadOnly());
    QVERIFY(w.编辑框_所在部门->isEnabled() && !w.编辑框_所在部门->isReadOnly());
    // Another account chosen afterwards can be renamed again.
    w.按钮_保存用户->click();
    step(w, f.fake, QStringLiteral("select 李四"));
    w.按钮_修改用户->click();
    QVERIFY(!w.编辑框_用户名称->isReadOnly());
}

void SettingsAccountsTest::modesAndLocks()
{
    AdminFolder f;
    SettingsWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("系统设置"));
    QVERIFY(!w.按钮_保存用户->isEnabled());
    QVERIFY(w.按钮_新增用户->isEnabled() && w.按钮_修改用户->isEnabled() && w.按钮_删除用户->isEnabled());
    // In a fresh window the name box is open, while after an accepted save it is disabled,
    // although the mode is Existing both times.
    QVERIFY(w.编辑框_用户名称->isEnabled());
    QCOMPARE(w.accountEditMode(), SettingsWindow::EditMode::Existing);
    w.按钮_新增用户->click();
    QCOMPARE(w.accountEditMode(), SettingsWindow::EditMode::New);
    QVERIFY(w.按钮_保存用户->isEnabled() && !w.按钮_新增用户->isEnabled() && !w.按钮_删除用户->isEnabled());
    // A refused save stays in new mode with the boxes open.
    w.编辑框_用户名称->setText(QStringLiteral("李四"));
    w.按钮_保存用户->click();
    QCOMPARE(w.accountEditMode(), SettingsWindow::EditMode::New);
    QVERIFY(w.编辑框_用户名称->isEnabled());
    w.编辑框_用户名称->setText(QStringLiteral("王五"));
    w.按钮_保存用户->click();
    QCOMPARE(w.accountEditMode(), SettingsWindow::EditMode::Existing);
    QVERIFY(!w.编辑框_用户名称->isEnabled() && !w.按钮_保存用户->isEnabled() && w.按钮_新增用户->isEnabled());
}

void SettingsAccountsTest::selectionBelongsToTheWindow()
{
    AdminFolder f;
    {
        SettingsWindow first;
        step(first, f.fake, QStringLiteral("select 张三"));
        // The selection is the account number as text, not the grid row or the name: 张三 has number
        // 2. With nothing chosen it is an empty string.
        QCOMPARE(first.selectedAccount(), QStringLiteral("2"));
    }
    SettingsWindow second;
    QCOMPARE(second.selectedAccount(), QString());
    second.按钮_删除用户->click();
    // 修改 can be pressed with nothing chosen, and the boxes can be filled; the refusal comes on
    // saving. That is why these four actions leave two messages, one for the delete and one for
    // the save.
    second.按钮_修改用户->click();
    second.编辑框_用户名称->setText(QStringLiteral("改名"));
    second.按钮_保存用户->click();
    QCOMPARE(f.fake.messages.size(), 2);
    QCOMPARE(f.fake.messages[0].text, kNothingToDelete);
    // Compares the beginning of the message, so the rest of its wording may change without failing
    // this case.
    QVERIFY(f.fake.messages[1].text.startsWith(QStringLiteral("没有选择要修改的用户")));
    QCOMPARE(accounts(f.db, kShipped), kShipped);
}

void SettingsAccountsTest::signatureFollowsTheSavedAccount_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("signature");
    QTest::newRow("department") << QStringLiteral("用户所在部门名称") << QStringLiteral("人事科");
    QTest::newRow("unit") << QStringLiteral("用户所在单位名称") << QStringLiteral("教育局");
    // The saved account is 王五, yet the signature is admin: a save replaces the session's unit and
    // department but leaves the name of the signed-in user.
    QTest::newRow("user name") << QStringLiteral("用户名称") << QStringLiteral("admin");
}

// Saving any account makes its unit and department the session's, and the signature is
// chosen again from them.
void SettingsAccountsTest::signatureFollowsTheSavedAccount()
{
    QFETCH(QString, choice);
    QFETCH(QString, signature);
    AdminFolder f;
    // Old values are planted so that a save which updates nothing cannot pass.
    session().UserDepartment = QStringLiteral("旧部门");
    session().SignatureText = QStringLiteral("旧部门");
    SettingsWindow w;
    // Must come before the save, which chooses the signature by this setting. On a combo box that
    // is not editable, a text missing from its list would leave the previous choice standing.
    w.组合框_落款->setCurrentText(choice);
    for (const char *s : {"new", "名称=王五", "单位=教育局", "部门=人事科", "save"})
        step(w, f.fake, QString::fromUtf8(s));
    QCOMPARE(session().UserUnit, QStringLiteral("教育局"));
    QCOMPARE(session().UserDepartment, QStringLiteral("人事科"));
    QCOMPARE(session().SignatureText, signature);
}

void SettingsAccountsTest::newAccountSignsIn()
{
    AdminFolder f;
    {
        SettingsWindow w;
        for (const char *s : {"new", "名称=王五", "密码=新密码'1", "单位=教育局", "部门=人事科", "save"})
            step(w, f.fake, QString::fromUtf8(s));
    }
    // Drops the fixture's signed-in user, so the name and department checked at the end have to
    // come from this login.
    resetSession();
    // Built after the account was saved, so that the name can be found in its list.
    LoginWindow login;
    login.组合框_用户名称->setCurrentText(QStringLiteral("王五"));
    login.编辑框_用户密码->setText(QStringLiteral("新密码'1"));
    login.按钮_登录->click();
    // The dialog is not run with exec(). Its result starts as Rejected, so Accepted here means
    // that the click itself accepted the password, quote included.
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(session().UserName, QStringLiteral("王五"));
    QCOMPARE(session().UserDepartment, QStringLiteral("人事科"));
}

// The Q_OBJECT class is defined in this source file, so the .moc include below is needed for the
// build. Private slots run as tests, and one ending in _data feeds the slot of the same name.
QTEST_MAIN(SettingsAccountsTest)
#include "tst_settings_accounts.moc"
