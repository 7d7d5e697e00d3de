/*
 * Builds a fixed-size settings dialog with three tabs and wires its buttons and grids to the
 * handlers that load, edit and save. The group boxes are children of the tab widget itself, not of
 * its pages; tabGroups_ lists them by tab, and showTab shows one list and hides the others. The
 * constructor makes the controls first, connects to the database next and shows tab 0 last.
 * Showing a tab also loads its data, so each switch reads it afresh over the window's one
 * connection.
 */
#include "admin/settings_window.h"

#include "platform/accessibility.h"
#include "platform/grid.h"
#include "platform/window_parts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using WindowParts::placed;

namespace {
// The position in this list is the tab index that group() and showTab work with.
const QStringList kTabs = {QStringLiteral("用户管理"), QStringLiteral("来文单位维护"), QStringLiteral("表单信息维护")};
// applySignatureChoice compares the selected text with these same words, so a changed wording has
// to be changed there as well.
const QStringList kSignatureItems = {QStringLiteral("用户所在部门名称"), QStringLiteral("用户所在单位名称"),
                                     QStringLiteral("用户名称")};
} // namespace

SettingsWindow::SettingsWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("系统设置"));
    setFixedSize(529, 460);
    createControls();
    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    // Comes last because it loads the accounts, which needs both the grid and the open connection.
    showTab(0);
}

SettingsWindow::~SettingsWindow() { 数据库连接1.close(); }

void SettingsWindow::ensureConnected() { WindowParts::reconnectIfClosed(数据库连接1); }

// The tab strip draws the frame; each tab's group boxes lie on it and only the current
// tab's are shown.
void SettingsWindow::createControls()
{
    tabs = placed(new QTabWidget(this), "高级选择夹1", 8, 8, 504, 416);
    // The pages stay empty; they are there to give the strip its titles.
    for (const QString &t : kTabs)
        tabs->addTab(new QWidget, t);
    // group() appends to the entry of its tab, so the entries must exist before the three calls
    // below.
    tabGroups_.resize(kTabs.size());
    createAccountTab();
    createUnitTab();
    createFormTab();
    // Connected only now because QTabWidget reports a change as soon as its first tab is added;
    // showTab would then run before the groups and the connection are there.
    connect(tabs, &QTabWidget::currentChanged, this, &SettingsWindow::showTab);
    Accessibility::nameControls(this);
}

QGroupBox *SettingsWindow::group(const char *name, int tab, int x, int y, int w, int h, const QString &title)
{
    auto *g = placed(new QGroupBox(title, tabs), name, x, y, w, h);
    // The box is a sibling of the tab widget's page area, so it has to be raised to lie above it.
    g->raise();
    tabGroups_[tab] << g;
    return g;
}

// Places an input field and puts its caption to the left, ending 4 pixels before it. For x = 75
// and the default width of 54 the caption starts at 75 - 54 - 4 = 17 and ends at 71.
QLineEdit *SettingsWindow::edit(QWidget *in, const char *name, const char *captionText, int x, int y, int w, int h,
                                int captionWidth)
{
    auto *e = placed(new QLineEdit(in), name, x, y, w, h);
    if (++labelCount_ == 7) // the label 标签7 is the accounts hint
        ++labelCount_;
    auto *label = new QLabel(QString::fromUtf8(captionText), in);
    // The number follows the order of the calls: the account fields get 1 to 4, the unit field 5
    // and the sheet title 6. Moving a call renames the labels, and 标签8 belongs to the signature
    // caption.
    label->setObjectName(QStringLiteral("标签%1").arg(labelCount_));
    label->setGeometry(x - captionWidth - 4, y, captionWidth, h);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::setCaption(label, e);
    return e;
}

QPushButton *SettingsWindow::button(QWidget *in, const char *name, const char *text, int x, int y, int w, int h)
{
    auto *b = placed(new QPushButton(QString::fromUtf8(text), in), name, x, y, w, h);
    // Keeps Enter in an input field from pressing a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

void SettingsWindow::createAccountTab()
{
    accountGroup = group("分组框1", 0, 16, 40, 472, 144);
    编辑框_用户名称 = edit(accountGroup, "编辑框_用户名称", "用户名称", 75, 17, 96, 24);
    编辑框_用户密码 = edit(accountGroup, "编辑框_用户密码", "用户密码", 259, 17, 197, 24);
    编辑框_用户密码->setEchoMode(QLineEdit::Password);
    编辑框_所在单位 = edit(accountGroup, "编辑框_所在单位", "所在单位", 75, 47, 381, 24);
    编辑框_所在部门 = edit(accountGroup, "编辑框_所在部门", "所在部门", 75, 77, 381, 24);
    按钮_新增用户 = button(accountGroup, "按钮_新增用户", "新增", 144, 111, 48, 24);
    按钮_修改用户 = button(accountGroup, "按钮_修改用户", "修改", 200, 111, 48, 24);
    按钮_保存用户 = button(accountGroup, "按钮_保存用户", "保存", 256, 111, 48, 24);
    按钮_删除用户 = button(accountGroup, "按钮_删除用户", "删除", 312, 112, 48, 24);
    // newAccount and editAccount enable this button through setAccountEditing, and a successful
    // save disables it again.
    按钮_保存用户->setEnabled(false);

    accountListGroup = group("分组框2", 0, 16, 186, 472, 224);
    accountHint = placed(new QLabel(QStringLiteral("提醒：用户名称不能重复！admin用户名不能改！"), accountListGroup), "标签7", 24, 14, 432, 32);
    accountGrid = placed(new Grid(accountListGroup), "高级表格1", 8, 54, 456, 154);

    connect(按钮_新增用户, &QPushButton::clicked, this, &SettingsWindow::newAccount);
    connect(按钮_修改用户, &QPushButton::clicked, this, &SettingsWindow::editAccount);
    connect(按钮_保存用户, &QPushButton::clicked, this, &SettingsWindow::saveAccount);
    connect(按钮_删除用户, &QPushButton::clicked, this, &SettingsWindow::deleteAccount);
    connect(accountGrid, &Grid::cursorMoved, this, &SettingsWindow::selectAccount);
    // A click on the title row chooses no account.
    connect(accountGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { selectAccount(-1); });
}

// Sender units can be added and renamed on this tab but not deleted, so setUnitEditing has one
// button fewer to switch than its account counterpart.
void SettingsWindow::createUnitTab()
{
    unitGroup = group("分组框3", 1, 16, 33, 472, 128);
    编辑框_来文单位 = edit(unitGroup, "编辑框_来文单位", "来文单位", 75, 30, 381, 24);
    按钮_新增来文单位 = button(unitGroup, "按钮_新增来文单位", "新增", 144, 88, 48, 24);
    按钮_修改来文单位 = button(unitGroup, "按钮_修改来文单位", "修改", 200, 88, 48, 24);
    按钮_保存来文单位 = button(unitGroup, "按钮_保存来文单位", "保存", 256, 88, 48, 24);
    unitListGroup = group("分组框4", 1, 16, 169, 472, 224);
    unitGrid = placed(new Grid(unitListGroup), "高级表格2", 8, 16, 456, 192);

    connect(按钮_新增来文单位, &QPushButton::clicked, this, &SettingsWindow::newUnit);
    connect(按钮_修改来文单位, &QPushButton::clicked, this, &SettingsWindow::editUnit);
    connect(按钮_保存来文单位, &QPushButton::clicked, this, &SettingsWindow::saveUnit);
    connect(unitGrid, &Grid::cursorMoved, this, &SettingsWindow::selectUnit);
    // Row -1 makes selectUnit drop the chosen unit.
    connect(unitGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { selectUnit(-1); });
}

void SettingsWindow::createFormTab()
{
    sheetTitleGroup = group("分组框5", 2, 17, 40, 472, 96);
    // The caption has five characters where the others have four, so it gets 70 pixels instead of
    // 54 and starts at 80 - 70 - 4 = 6.
    编辑框_传阅单标题 = edit(sheetTitleGroup, "编辑框_传阅单标题", "传阅单标题", 80, 30, 376, 24, 70);
    // The title is locked until its edit button is pressed. editSheetTitle and saveSheetTitle
    // switch the field and both buttons together, so the three must start out in step.
    编辑框_传阅单标题->setEnabled(false);
    按钮_修改传阅单标题 = button(sheetTitleGroup, "按钮_修改传阅单标题", "修改", 144, 59, 48, 24);
    按钮_保存传阅单标题 = button(sheetTitleGroup, "按钮_保存传阅单标题", "保存", 248, 60, 48, 24);
    按钮_保存传阅单标题->setEnabled(false);

    signatureGroup = group("分组框6", 2, 16, 144, 472, 64, QStringLiteral("处理笺拟办落款内容"));
    组合框_落款 = placed(new QComboBox(signatureGroup), "组合框_落款", 112, 24, 240, 20);
    组合框_落款->addItems(kSignatureItems);
    // This only preselects an item. The session's signature text changes when the confirm button
    // is pressed or an account is saved.
    组合框_落款->setCurrentText(kSignatureItems[0]);
    auto *caption = placed(new QLabel(QStringLiteral("选择落款名称类型"), signatureGroup), "标签8", 4, 22, 104, 24);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Accessibility::setCaption(caption, 组合框_落款);
    按钮_确定落款 = button(signatureGroup, "按钮_确定落款", "确定", 368, 22, 64, 24);

    dateFormGroup = group("分组框7", 2, 16, 216, 472, 96, QStringLiteral("传阅单拟办日期显示模式"));
    // Both radio buttons share this group box as parent, and that is what makes them exclude each
    // other.
    单选框_中文 = placed(new QRadioButton(QStringLiteral("中文数字日期"), dateFormGroup), "单选框_中文", 24, 32, 128, 24);
    单选框_阿拉伯 = placed(new QRadioButton(QStringLiteral("阿拉伯数字日期"), dateFormGroup), "单选框_阿拉伯", 304, 32, 128, 24);
    // Holds until tab 2 is first shown, when loadFormSettings sets the pair from the stored date
    // form.
    单选框_中文->setChecked(true);
    按钮_确定日期显示模式 = button(dateFormGroup, "按钮_确定日期显示模式", "确定", 192, 56, 56, 32);

    connect(按钮_修改传阅单标题, &QPushButton::clicked, this, &SettingsWindow::editSheetTitle);
    connect(按钮_保存传阅单标题, &QPushButton::clicked, this, &SettingsWindow::saveSheetTitle);
    connect(按钮_确定落款, &QPushButton::clicked, this, &SettingsWindow::applySignatureChoice);
    connect(按钮_确定日期显示模式, &QPushButton::clicked, this, &SettingsWindow::applyDateForm);
}

// Called with 0 by the constructor and otherwise by the tab strip's change signal. If the strip
// stands on another tab, this call only moves it and leaves the loading to the nested call. For
// showTab(1) with the strip on 0, setCurrentIndex leads to a second showTab(1), which finds the
// strip in place and loads the units, so the data is read once.
void SettingsWindow::showTab(int index)
{
    for (int t = 0; t < tabGroups_.size(); ++t)
        for (QWidget *g : tabGroups_[t])
            g->setVisible(t == index);
    if (tabs->currentIndex() != index)
        tabs->setCurrentIndex(index); // reports the change again, which lands here
    else if (index == 0)
        loadAccountList();
    else if (index == 1)
        loadUnitList();
    else if (index == 2)
        loadFormSettings();
}
