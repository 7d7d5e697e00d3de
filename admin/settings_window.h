#pragma once
// The settings window ("系统设置"): accounts on tab 0, sender units on tab 1, the
// circulation sheet's title, signature and date form on tab 2. The account and unit
// chosen belong to this window: a new window starts with none chosen.
#include "records/connection.h"

#include <QDialog>

class Grid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    enum class EditMode { New, Existing };

    // Members are named by what they hold; tests and users find the controls by their
    // object names (高级选择夹1, 分组框1 … 分组框7, 高级表格1, 高级表格2, 标签7).
    QTabWidget *tabs = nullptr;
    // Tab 0 "用户管理"
    QGroupBox *accountGroup = nullptr;
    QLineEdit *编辑框_用户名称 = nullptr;
    QLineEdit *编辑框_用户密码 = nullptr;
    QLineEdit *编辑框_所在单位 = nullptr;
    QLineEdit *编辑框_所在部门 = nullptr;
    QPushButton *按钮_新增用户 = nullptr;
    QPushButton *按钮_修改用户 = nullptr;
    QPushButton *按钮_保存用户 = nullptr;
    QPushButton *按钮_删除用户 = nullptr;
    QGroupBox *accountListGroup = nullptr;
    QLabel *accountHint = nullptr;
    Grid *accountGrid = nullptr;
    // Tab 1 "来文单位维护"
    QGroupBox *unitGroup = nullptr;
    QLineEdit *编辑框_来文单位 = nullptr;
    QPushButton *按钮_新增来文单位 = nullptr;
    QPushButton *按钮_修改来文单位 = nullptr;
    QPushButton *按钮_保存来文单位 = nullptr;
    QGroupBox *unitListGroup = nullptr;
    Grid *unitGrid = nullptr;
    // Tab 2 "表单信息维护"
    QGroupBox *sheetTitleGroup = nullptr;
    QLineEdit *编辑框_传阅单标题 = nullptr;
    QPushButton *按钮_修改传阅单标题 = nullptr;
    QPushButton *按钮_保存传阅单标题 = nullptr;
    QGroupBox *signatureGroup = nullptr;
    QComboBox *组合框_落款 = nullptr;
    QPushButton *按钮_确定落款 = nullptr;
    QGroupBox *dateFormGroup = nullptr;
    QRadioButton *单选框_中文 = nullptr;
    QRadioButton *单选框_阿拉伯 = nullptr;
    QPushButton *按钮_确定日期显示模式 = nullptr;

    // The 用户编号 chosen in the account grid, empty when none.
    const QString &selectedAccount() const { return selectedAccount_; }
    EditMode accountEditMode() const { return accountMode_; }
    EditMode unitEditMode() const { return unitMode_; }

    // What the signature choice does, also after an account is saved: SignatureText
    // becomes the user's department, unit or name by the text of 组合框_落款.
    void applySignatureChoice();

private:
    // Building (settings_window.cpp).
    void createControls();
    void createAccountTab();
    void createUnitTab();
    void createFormTab();
    QGroupBox *group(const char *name, int tab, int x, int y, int w, int h, const QString &title = {});
    QLineEdit *edit(QWidget *in, const char *name, const char *caption, int x, int y, int w, int h, int captionWidth = 54);
    QPushButton *button(QWidget *in, const char *name, const char *text, int x, int y, int w, int h);
    void showTab(int index);

    // Tab 0 (settings_accounts.cpp).
    void loadAccountList();
    void selectAccount(int row);
    void newAccount();
    void editAccount();
    void saveAccount();
    void deleteAccount();
    void setAccountEditing(bool editing);

    // Tabs 1 and 2 (settings_units.cpp).
    void loadUnitList();
    void selectUnit(int row);
    void newUnit();
    void editUnit();
    void saveUnit();
    void setUnitEditing(bool editing);
    void loadFormSettings();
    void editSheetTitle();
    void saveSheetTitle();
    void applyDateForm();

    void ensureConnected();

    Connection 数据库连接1;
    QList<QList<QWidget *>> tabGroups_;
    QString selectedAccount_;
    QString selectedUnit_;
    EditMode accountMode_ = EditMode::Existing;
    EditMode unitMode_ = EditMode::Existing;
    int labelCount_ = 0;
};
