// Tab 0 of the settings window: the accounts.
#include "admin/settings_window.h"

#include "lists/fill_grid.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "records/schema.h"
#include "session/session.h"
#include "tables/accounts.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kNameTaken = QStringLiteral("当前填入的用户名称已存在，请更换名称！");
const QString kNothingToDelete = QStringLiteral("没有选择可删除的用户！");
const QString kNothingToSave = QStringLiteral("没有选择要修改的用户！请先在列表中选择用户。");
const QString kAdminKept = QStringLiteral("admin用户不能删除！");
const QString kDeleteQuestion = QStringLiteral("确定要删除当前选中的用户么？");
const QString kSaveFailed = QStringLiteral("用户信息保存失败！");
const QString kDeleteFailed = QStringLiteral("用户删除失败！");

// True when `id` is the 用户编号 of a row of the grid.
bool shown(const Grid *grid, const QString &id)
{
    for (int r = 0; r < grid->grid()->rowCount(); ++r)
        if (grid->grid()->cell(r, 1) == id)
            return true;
    return false;
}
} // namespace

// The grid shows every column but the password.
void SettingsWindow::loadAccountList()
{
    ensureConnected();
    FillGrid(accountGrid, 数据库连接1, Accounts::listQuery(), false);
    // A chosen account that is no longer listed is no longer chosen.
    if (!shown(accountGrid, selectedAccount_))
        selectedAccount_.clear();
}

// Runs when the grid's cursor moves, and with row -1 for a click on the title row. The grid
// supplies only the 用户编号; the fields are filled from a fresh load by that number, so an account
// that can no longer be loaded ends as no choice. In both cases without a choice the fields keep
// their old text.
void SettingsWindow::selectAccount(int row)
{
    selectedAccount_ = row >= 0 ? accountGrid->grid()->cell(row, 1) : QString();
    if (selectedAccount_.isEmpty())
        return;
    Accounts::Account a;
    if (!Accounts::load(数据库连接1, selectedAccount_, a)) {
        selectedAccount_.clear();
        return;
    }
    编辑框_用户名称->setText(a.name);
    编辑框_用户密码->clear(); // never shown; left empty, a save keeps it
    编辑框_所在单位->setText(a.unit);
    编辑框_所在部门->setText(a.department);
    // This name must stay as it is, because administrator rights hang on it: DatabaseCommands
    // compares the signed-in name with the same constant.
    编辑框_用户名称->setReadOnly(a.name == Schema::kAdministrator);
}

// Switches between two states: editing, with the fields and the save button usable, and resting,
// with new, edit and delete usable. No delete or second new can thus be started from the buttons
// in the middle of an edit. accountMode_ is not touched here; the callers set it.
void SettingsWindow::setAccountEditing(bool editing)
{
    for (QLineEdit *e : {编辑框_用户名称, 编辑框_用户密码, 编辑框_所在单位, 编辑框_所在部门})
        e->setEnabled(editing);
    按钮_保存用户->setEnabled(editing);
    for (QPushButton *b : {按钮_新增用户, 按钮_修改用户, 按钮_删除用户})
        b->setEnabled(!editing);
}

void SettingsWindow::newAccount()
{
    for (QLineEdit *e : {编辑框_用户名称, 编辑框_用户密码, 编辑框_所在单位, 编辑框_所在部门})
        e->clear();
    setAccountEditing(true);
    // The field may still be read-only from a chosen administrator account, which would keep the
    // user from typing the new name.
    编辑框_用户名称->setReadOnly(false);
    accountMode_ = EditMode::New;
    编辑框_用户名称->setFocus();
}

void SettingsWindow::editAccount()
{
    setAccountEditing(true);
    // newAccount lifts the lock on the name, so it is worked out again here from the text in the
    // field.
    编辑框_用户名称->setReadOnly(编辑框_用户名称->text() == Schema::kAdministrator);
    accountMode_ = EditMode::Existing;
}

void SettingsWindow::saveAccount()
{
    // Only a change needs a chosen account. In New mode selectedAccount_ may be empty, or still
    // hold an earlier choice, and is not used for the save.
    if (accountMode_ == EditMode::Existing && selectedAccount_.isEmpty()) {
        services().inform(kNothingToSave);
        return;
    }
    const Accounts::Account a{编辑框_用户名称->text(), 编辑框_用户密码->text(), 编辑框_所在单位->text(),
                              编辑框_所在部门->text()};
    ensureConnected();
    const Accounts::Saved result = accountMode_ == EditMode::New ? Accounts::add(数据库连接1, a)
                                                                 : Accounts::change(数据库连接1, selectedAccount_, a);
    // This return and the next leave the fields open, their text in place and the mode unchanged,
    // so the user can correct the entry and press save again.
    if (result == Accounts::Saved::NameTaken) {
        services().inform(kNameTaken);
        return;
    }
    if (result != Accounts::Saved::Stored) {
        // An account that has gone since it was chosen gets the same text as no choice at all: the
        // user has to pick from the list again.
        services().inform(result == Accounts::Saved::NoSuchAccount ? kNothingToSave : kSaveFailed);
        return;
    }
    session().UserDepartment = a.department;
    session().UserUnit = a.unit;
    applySignatureChoice();
    // A typed password left here would be sent again by the next save; an empty field leaves the
    // stored one alone.
    编辑框_用户密码->clear();
    setAccountEditing(false);
    accountMode_ = EditMode::Existing;
    loadAccountList();
}

void SettingsWindow::deleteAccount()
{
    if (selectedAccount_.isEmpty()) {
        services().inform(kNothingToDelete);
        return;
    }
    if (编辑框_用户名称->text() == Schema::kAdministrator) {
        services().inform(kAdminKept);
        return;
    }
    if (!services().ask(kDeleteQuestion))
        return;
    ensureConnected();
    if (!Accounts::remove(数据库连接1, selectedAccount_))
        services().inform(kDeleteFailed);
    // The list is read again after a failed delete too. After a successful one the deleted number
    // is no longer listed, so loadAccountList drops it from selectedAccount_.
    loadAccountList();
}
