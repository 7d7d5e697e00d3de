// The sender-unit and form-settings tabs of the settings window: units added and
// renamed and then offered by the registration form's picker in code page 936 order,
// the sheet title (also into a table without a row), the signature choice, the date
// form surviving a restart, the tabs showing their own group boxes, accessible names.
#include "admin/settings_window.h"
#include "platform/grid.h"
#include "platform/refill_combo_box.h"
#include "platform/settings.h"
#include "records/engine.h"
#include "register/register_window.h"
#include "shell/main_window.h"
#include "session/session.h"
#include "tests/admin/admin_support.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Takes column 1 of the rows in the order rowsOf returns them. The tests compare the whole list,
// so order, blanks and repeats all count.
QStringList unitNames(Connection &db)
{
    QStringList names;
    for (const QVariantList &row : rowsOf(db, QStringLiteral("来文单位信息表")))
        names << row[1].toString();
    return names;
}

// Makes the first row whose column 2 equals the name current, as a click would. When no row
// matches, QFAIL records the failure and returns from this helper alone, so the calling test still
// runs on.
void chooseUnit(SettingsWindow &w, const QString &name)
{
    const GridModel *m = w.unitGrid->grid();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->cell(r, 2) == name) {
            w.unitGrid->setCurrentIndex(m->index(r, 2));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no unit ") + name));
}

// Opens the popup before reading, so items filled in on opening are seen as a user sees them. The
// form is new on each call, so units saved earlier in the test can reach it.
QStringList pickerItems()
{
    RegisterWindow form;
    form.组合框_来文单位->showPopup();
    QStringList items;
    for (int i = 0; i < form.组合框_来文单位->count(); ++i)
        items << form.组合框_来文单位->itemText(i);
    form.组合框_来文单位->hidePopup();
    return items;
}

} // namespace

// Each test builds its AdminFolder before its windows. Locals are destroyed in reverse order, so
// the windows go first and the folder outlives them. A slot ending in _data supplies the rows for
// the test of the same name.
class SettingsUnitsTest : public QObject {
    Q_OBJECT
private slots:
    void unitsAddedAndRenamedReachThePicker();
    void unitSaveWithNothingChosen();
    void unitNamesLiteralEmptyAndRepeated();
    void sheetTitle();
    void sheetTitleIntoAnEmptyTable();
    void signatureChoice_data();
    void signatureChoice();
    void dateFormSurvivesARestart();
    void dateFormShown_data();
    void dateFormShown();
    void tabsShowTheirOwnGroups();
    void accessibleNames();
};

void SettingsUnitsTest::unitsAddedAndRenamedReachThePicker()
{
    AdminFolder f;
    {
        // The inner scope destroys the settings window before the table and the picker are read,
        // so both checks depend on what was saved and not on a window still open.
        SettingsWindow w;
        w.tabs->setCurrentIndex(1);
        // The folder starts with two units. Three additions make five, and the rename that follows
        // must leave the count at five.
        QCOMPARE(w.unitGrid->grid()->rowCount(), 2);
        for (const char *name : {"中国银行", "安徽省政府", "重庆市人大"}) {
            w.按钮_新增来文单位->click();
            QCOMPARE(w.unitEditMode(), SettingsWindow::EditMode::New);
            w.编辑框_来文单位->setText(QString::fromUtf8(name));
            w.按钮_保存来文单位->click();
            // A disabled name box shows that saving ended the edit, so each round of the loop
            // starts again from 新增.
            QVERIFY(!w.编辑框_来文单位->isEnabled());
        }
        chooseUnit(w, QStringLiteral("上海市教委"));
        QCOMPARE(w.编辑框_来文单位->text(), QStringLiteral("上海市教委"));
        w.按钮_修改来文单位->click();
        w.编辑框_来文单位->setText(QStringLiteral("广州市教育局"));
        w.按钮_保存来文单位->click();
        QCOMPARE(w.unitGrid->grid()->rowCount(), 5);
    }
    QVERIFY(f.fake.messages.isEmpty());
    // The renamed unit keeps its second place in the table and the new ones follow in the order
    // they were added. The picker below sorts the same five names differently.
    QCOMPARE(unitNames(f.db), (QStringList{"北京市财政局", "广州市教育局", "中国银行", "安徽省政府", "重庆市人大"}));
    // Code page 936 order: pinyin for common characters (an, bei, guang, zhong), and
    // 重 filed under its reading zhong, after 中.
    QCOMPARE(pickerItems(), (QStringList{"安徽省政府", "北京市财政局", "广州市教育局", "中国银行", "重庆市人大"}));
}

// Saving without a chosen unit must give one message and leave both stored names as they were.
void SettingsUnitsTest::unitSaveWithNothingChosen()
{
    AdminFolder f;
    SettingsWindow w;
    w.tabs->setCurrentIndex(1);
    // 保存 is open when the tab opens; with no unit chosen it changes nothing.
    QVERIFY(w.按钮_保存来文单位->isEnabled());
    // setText works from code whatever the window's edit state is, so the new name really stands
    // in the box when 保存 is clicked.
    w.编辑框_来文单位->setText(QStringLiteral("改名"));
    w.按钮_保存来文单位->click();
    QCOMPARE(f.fake.messages.size(), 1);
    QVERIFY(f.fake.messages[0].text.startsWith(QStringLiteral("没有选择要修改的来文单位")));
    QCOMPARE(unitNames(f.db), (QStringList{"北京市财政局", "上海市教委"}));
}

// Apostrophes, brackets, percent signs and underscores can have a meaning in SQL text or patterns,
// so they must come back as typed. An empty name and a name already present are stored as rows
// too: 2 + 3 gives 5.
void SettingsUnitsTest::unitNamesLiteralEmptyAndRepeated()
{
    AdminFolder f;
    SettingsWindow w;
    w.tabs->setCurrentIndex(1);
    for (const QString &name : {QStringLiteral("O'Neil [x] 100%_"), QString(), QStringLiteral("北京市财政局")}) {
        w.按钮_新增来文单位->click();
        w.编辑框_来文单位->setText(name);
        w.按钮_保存来文单位->click();
    }
    QCOMPARE(unitNames(f.db), (QStringList{"北京市财政局", "上海市教委", "O'Neil [x] 100%_", "", "北京市财政局"}));
}

// The title box and 保存 are open only while editing, and 修改 is open only outside it. The test
// follows one full turn: locked, editing, locked again.
void SettingsUnitsTest::sheetTitle()
{
    AdminFolder f;
    SettingsWindow w;
    w.tabs->setCurrentIndex(2);
    QCOMPARE(w.编辑框_传阅单标题->text(), QStringLiteral("收文处理笺"));
    QVERIFY(!w.编辑框_传阅单标题->isEnabled() && !w.按钮_保存传阅单标题->isEnabled());
    w.按钮_修改传阅单标题->click();
    QVERIFY(w.编辑框_传阅单标题->isEnabled() && !w.按钮_修改传阅单标题->isEnabled());
    w.编辑框_传阅单标题->setText(QStringLiteral("市府办'收文' [处理笺] 100%"));
    w.按钮_保存传阅单标题->click();
    QVERIFY(!w.编辑框_传阅单标题->isEnabled() && w.按钮_修改传阅单标题->isEnabled());
    const auto rows = rowsOf(f.db, QStringLiteral("报表信息"));
    // Still one row: saving replaced the title in place and did not add a second row beside it.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("市府办'收文' [处理笺] 100%"));
}

void SettingsUnitsTest::sheetTitleIntoAnEmptyTable()
{
    AdminFolder f;
    // The table is emptied before the window is built, so the window meets a missing row from the
    // start.
    QVERIFY(f.db.execute(QStringLiteral("delete * from 报表信息")));
    SettingsWindow w;
    w.tabs->setCurrentIndex(2);
    QCOMPARE(w.编辑框_传阅单标题->text(), QString());
    w.按钮_修改传阅单标题->click();
    w.编辑框_传阅单标题->setText(QStringLiteral("新标题"));
    w.按钮_保存传阅单标题->click();
    const auto rows = rowsOf(f.db, QStringLiteral("报表信息"));
    // With no row to update, saving has to insert one, so the count goes from 0 to 1.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("新标题"));
}

// Each choice is paired with the session value it must copy: department, unit or the signed-in
// user's name. The signatures match the values that the test puts into the session.
void SettingsUnitsTest::signatureChoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("signature");
    QTest::newRow("department") << QStringLiteral("用户所在部门名称") << QStringLiteral("办公室");
    QTest::newRow("unit") << QStringLiteral("用户所在单位名称") << QStringLiteral("市政府");
    QTest::newRow("name") << QStringLiteral("用户名称") << QStringLiteral("张三");
}

void SettingsUnitsTest::signatureChoice()
{
    QFETCH(QString, choice);
    QFETCH(QString, signature);
    AdminFolder f(QStringLiteral("张三"));
    session().UserUnit = QStringLiteral("市政府");
    session().UserDepartment = QStringLiteral("办公室");
    // The signature starts as the department, so the unit and name rows pass only if the button
    // really changes it.
    session().SignatureText = QStringLiteral("办公室");
    SettingsWindow w;
    w.tabs->setCurrentIndex(2);
    QCOMPARE(w.组合框_落款->currentText(), QStringLiteral("用户所在部门名称"));
    w.组合框_落款->setCurrentText(choice);
    w.按钮_确定落款->click();
    QCOMPARE(session().SignatureText, signature);
    // The choice is not stored: a new window shows the department again.
    SettingsWindow again;
    QCOMPARE(again.组合框_落款->currentText(), QStringLiteral("用户所在部门名称"));
}

void SettingsUnitsTest::dateFormSurvivesARestart()
{
    AdminFolder f;
    // The login section has nothing to do with dates. It is there so that the test can check later
    // that saving the date form left other settings alone.
    f.folder.writeSettings("; office settings\n[dateform]\ndateform=0\n[login]\npreset=abc\n");
    {
        SettingsWindow w;
        w.tabs->setCurrentIndex(2);
        QVERIFY(w.单选框_中文->isChecked());
        w.单选框_阿拉伯->setChecked(true);
        w.按钮_确定日期显示模式->click();
        QCOMPARE(session().DateForm, 1);
    }
    QVERIFY(f.fake.messages.isEmpty());
    QCOMPARE(Settings::read(QStringLiteral("login"), QStringLiteral("preset"), {}), QStringLiteral("abc"));
    // A new run: start-up reads the form back.
    resetSession();
    // Zero here shows that the 1 found after start-up was read back from the settings, not left
    // over in the session.
    QCOMPARE(session().DateForm, 0);
    // The hook must be set before startUp, so that the modal login dialog is answered without a
    // user.
    f.fake.onModal = [](QDialog *login) { return signInAsAdmin(login); };
    MainWindow main;
    QVERIFY(main.startUp());
    QCOMPARE(session().DateForm, 1);
    SettingsWindow w;
    w.tabs->setCurrentIndex(2);
    QVERIFY(w.单选框_阿拉伯->isChecked() && !w.单选框_中文->isChecked());
}

// A missing key and 0 both select the Chinese form. Of the other values, 1 and 2 both select
// Arabic numerals, so 2 is not treated as an error or as the default.
void SettingsUnitsTest::dateFormShown_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("no key") << QByteArray("[other]\nx=1\n") << true;
    QTest::newRow("0") << QByteArray("[dateform]\ndateform=0\n") << true;
    QTest::newRow("1") << QByteArray("[dateform]\ndateform=1\n") << false;
    QTest::newRow("2") << QByteArray("[dateform]\ndateform=2\n") << false;
}

void SettingsUnitsTest::dateFormShown()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, chinese);
    AdminFolder f;
    f.folder.writeSettings(ini);
    SettingsWindow w;
    w.tabs->setCurrentIndex(2);
    QCOMPARE(w.单选框_中文->isChecked(), chinese);
    QCOMPARE(w.单选框_阿拉伯->isChecked(), !chinese);
}

void SettingsUnitsTest::tabsShowTheirOwnGroups()
{
    AdminFolder f;
    SettingsWindow w;
    // isVisible is true only when the window itself is shown too, so without this call no group
    // box would pass.
    w.show();
    const QStringList tabs = {"用户管理", "来文单位维护", "表单信息维护"};
    for (int t = 0; t < 3; ++t)
        QCOMPARE(w.tabs->tabText(t), tabs[t]);
    const QList<QStringList> groups = {{"分组框1", "分组框2"}, {"分组框3", "分组框4"}, {"分组框5", "分组框6", "分组框7"}};
    // Counting down ends on tab 0, so the group box and button measured after the loop lie on the
    // page being shown.
    for (int t = 2; t >= 0; --t) {
        w.tabs->setCurrentIndex(t);
        // Checks all seven group boxes on each tab. With t = 2, boxes 5 to 7 must be visible and
        // boxes 1 to 4 hidden.
        for (int g = 0; g < 3; ++g)
            for (const QString &name : groups[g])
                QCOMPARE(w.findChild<QGroupBox *>(name)->isVisible(), g == t);
    }
    QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("分组框1"))->geometry(), QRect(16, 40, 472, 144));
    QCOMPARE(w.按钮_删除用户->geometry(), QRect(312, 112, 48, 24));
    QCOMPARE(w.accountHint->text(), QStringLiteral("提醒：用户名称不能重复！admin用户名不能改！"));
    QCOMPARE(w.size(), QSize(529, 460));
}

// These names are what a screen reader announces. They are compared as literal text because they
// can differ from the control's own name, as with 组合框_落款.
void SettingsUnitsTest::accessibleNames()
{
    AdminFolder f;
    SettingsWindow w;
    QCOMPARE(w.编辑框_用户名称->accessibleName(), QStringLiteral("用户名称"));
    QCOMPARE(w.编辑框_用户密码->accessibleName(), QStringLiteral("用户密码"));
    QCOMPARE(w.编辑框_传阅单标题->accessibleName(), QStringLiteral("传阅单标题"));
    QCOMPARE(w.组合框_落款->accessibleName(), QStringLiteral("选择落款名称类型"));
    QCOMPARE(w.按钮_保存用户->accessibleName(), QStringLiteral("保存"));
    QCOMPARE(w.单选框_阿拉伯->accessibleName(), QStringLiteral("阿拉伯数字日期"));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(SettingsUnitsTest)
#include "tst_settings_units.moc"
