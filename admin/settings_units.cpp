// Tabs 1 and 2 of the settings window: sender units, and the circulation sheet's
// title, signature and date form.
#include "admin/settings_window.h"

#include "lists/fill_grid.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "session/session.h"
#include "tables/report_info.h"
#include "tables/sender_units.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kNoUnitChosen = QStringLiteral("没有选择要修改的来文单位！请先在列表中选择来文单位。");
const QString kUnitSaveFailed = QStringLiteral("来文单位保存失败！");
const QString kTitleSaveFailed = QStringLiteral("传阅单标题保存失败！");
const QString kDateFormSection = QStringLiteral("dateform");
} // namespace

// Refills the grid, then looks for the chosen unit in column 1. The choice survives a reload only
// while a row still carries it, so a later rename is not aimed at a unit that has left the list.
void SettingsWindow::loadUnitList()
{
    ensureConnected();
    FillGrid(unitGrid, 数据库连接1, SenderUnits::listQuery(), false);
    bool listed = false;
    for (int r = 0; r < unitGrid->grid()->rowCount() && !listed; ++r)
        listed = unitGrid->grid()->cell(r, 1) == selectedUnit_;
    if (!listed)
        selectedUnit_.clear();
}

void SettingsWindow::selectUnit(int row)
{
    selectedUnit_ = row >= 0 ? unitGrid->grid()->cell(row, 1) : QString();
    SenderUnits::SenderUnit unit;
    // One test covers a click on the title row (row -1), a row without a value in column 1 and a
    // unit that cannot be loaded. The empty check stands first, so load is not called without a
    // unit to look for. The text field keeps its old content in all three cases.
    if (selectedUnit_.isEmpty() || !SenderUnits::load(数据库连接1, selectedUnit_, unit)) {
        selectedUnit_.clear();
        return;
    }
    编辑框_来文单位->setText(unit.name);
}

void SettingsWindow::setUnitEditing(bool editing)
{
    编辑框_来文单位->setEnabled(editing);
    按钮_保存来文单位->setEnabled(editing);
    按钮_新增来文单位->setEnabled(!editing);
    按钮_修改来文单位->setEnabled(!editing);
}

void SettingsWindow::newUnit()
{
    unitMode_ = EditMode::New;
    setUnitEditing(true);
    编辑框_来文单位->clear();
    编辑框_来文单位->setFocus();
}

void SettingsWindow::editUnit()
{
    unitMode_ = EditMode::Existing;
    setUnitEditing(true);
}

void SettingsWindow::saveUnit()
{
    if (unitMode_ == EditMode::Existing && selectedUnit_.isEmpty()) {
        services().inform(kNoUnitChosen);
        return;
    }
    ensureConnected();
    // A new unit is passed with an empty first field; only a rename carries the value chosen in
    // the grid.
    const SenderUnits::SenderUnit unit{unitMode_ == EditMode::New ? QString() : selectedUnit_, 编辑框_来文单位->text()};
    const bool ok = unitMode_ == EditMode::New ? SenderUnits::add(数据库连接1, unit) : SenderUnits::rename(数据库连接1, unit);
    // After a failure the field stays open and unitMode_ is unchanged, so pressing save again
    // repeats the same kind of save.
    if (!ok) {
        services().inform(kUnitSaveFailed);
        return;
    }
    unitMode_ = EditMode::Existing;
    setUnitEditing(false);
    loadUnitList();
}

// Runs whenever tab 2 is shown, so a title typed but not saved is replaced by the stored one on
// return. A date form of 0 selects the Chinese button, any other value the Arabic one.
void SettingsWindow::loadFormSettings()
{
    ensureConnected();
    编辑框_传阅单标题->setText(ReportInfo::read(数据库连接1).title);
    const bool chinese = Settings::dateForm() == 0;
    单选框_中文->setChecked(chinese);
    // The checked button of an exclusive pair cannot be unchecked directly. With form 1 and the
    // Chinese button on, the line above has no effect, and checking this one is what turns the
    // other off.
    单选框_阿拉伯->setChecked(!chinese);
}

void SettingsWindow::editSheetTitle()
{
    编辑框_传阅单标题->setEnabled(true);
    按钮_保存传阅单标题->setEnabled(true);
    按钮_修改传阅单标题->setEnabled(false);
    编辑框_传阅单标题->setFocus();
}

void SettingsWindow::saveSheetTitle()
{
    ensureConnected();
    // On failure the field and the save button stay enabled, so the typed title is not lost.
    if (!ReportInfo::write(数据库连接1, {编辑框_传阅单标题->text()})) {
        services().inform(kTitleSaveFailed);
        return;
    }
    编辑框_传阅单标题->setEnabled(false);
    按钮_保存传阅单标题->setEnabled(false);
    按钮_修改传阅单标题->setEnabled(true);
}

void SettingsWindow::applySignatureChoice()
{
    Session &s = session();
    const QString choice = 组合框_落款->currentText();
    // These texts must equal the items of kSignatureItems in settings_window.cpp character for
    // character; a choice that matches none leaves SignatureText as it was.
    if (choice == QStringLiteral("用户所在部门名称"))
        s.SignatureText = s.UserDepartment;
    else if (choice == QStringLiteral("用户所在单位名称"))
        s.SignatureText = s.UserUnit;
    else if (choice == QStringLiteral("用户名称"))
        s.SignatureText = s.UserName;
}

void SettingsWindow::applyDateForm()
{
    const int form = 单选框_中文->isChecked() ? 0 : 1;
    // The form goes both to the settings and to the session, so the running program uses the new
    // value without a restart.
    Settings::write(kDateFormSection, kDateFormSection, QString::number(form));
    session().DateForm = form;
}
