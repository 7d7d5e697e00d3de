/*
 * Builds the main window in code, signs the user in and turns clicks, tab changes and resizes into
 * list loads or calls to the workflow, export and administration modules. The constructor makes
 * and places the controls; startUp must follow it, because that is where the connection opens and
 * ready_ lets events load the list. The list shown is described by list_: searches and the sort
 * direction change it, loadView adds the view and hands it to ListLoader, and list exports and
 * prints read the same request. The chosen document is kept apart in currentDocument_, emptied at
 * each load and filled again when the grid's cursor moves.
 */
#include "shell/main_window.h"

#include "admin/audit_log_window.h"
#include "admin/database_commands.h"
#include "admin/restore_window.h"
#include "lists/list_count.h"
#include "lists/list_loader.h"
#include "lists/list_queries.h"
#include "lists/order_preparation.h"
#include "lists/search.h"
#include "lists/text_rows.h"
#include "output/circulation_sheet.h"
#include "output/export_commands.h"
#include "output/print_list_report.h"
#include "session/main_list.h"
#include "circulation/circulation_history_window.h"
#include "register/attachments.h"
#include "register/scan_reading.h"
#include "register/workflow.h"
#include "platform/accessibility.h"
#include "platform/date_field.h"
#include "platform/grid.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/window_parts.h"
#include "records/record_store.h"
#include "shell/export_progress_window.h"
#include "shell/init_progress_window.h"
#include "shell/login_window.h"
#include "shell/pictures.h"
#include "session/session.h"
#include "shell/version_window.h"
#include "statistics/overdue_status.h"
#include "statistics/overdue_window.h"
#include "statistics/statistics_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

using Workflow::ToolbarCommand;

// The toolbar's buttons in their order; the separator has no caption.
const QList<QPair<ToolbarCommand, QString>> kToolbarButtons = {
    {ToolbarCommand::Register, QStringLiteral("收文登记")},
    {ToolbarCommand::Opinion, QStringLiteral("拟办意见")},
    {ToolbarCommand::Circulation, QStringLiteral("传阅记录")},
    {ToolbarCommand::EndCirculation, QStringLiteral("传阅结束标记")},
    {ToolbarCommand::PrintSheet, QStringLiteral("打印传阅单")},
    {ToolbarCommand::Archive, QStringLiteral("存档登记")},
    {ToolbarCommand::Separator, QString()},
    {ToolbarCommand::Edit, QStringLiteral("信息修改")},
    {ToolbarCommand::Settings, QStringLiteral("系统设置")},
    {ToolbarCommand::Export, QStringLiteral("导出到EXCEL")},
    {ToolbarCommand::PrintList, QStringLiteral("打印当前表单")},
};

// The size the window opens with. The panel geometries in the build functions are largely starting
// values, since layOut fits the panels to the window's real size.
constexpr int kWindowWidth = 1087;
constexpr int kWindowHeight = 699;

// This helper and the two below give each control its parent, which deletes it, so the members can
// stay plain pointers without any cleanup in the destructor.
QPushButton *button(const QString &name, const QString &text, QWidget *parent, int l, int t, int w, int h)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(l, t, w, h);
    return b;
}

QComboBox *combo(const QString &name, const QStringList &items, const QString &text, QWidget *parent, int l, int t,
                 int w, int h)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // Selects the entry equal to text. These boxes are not editable, so a text missing from items
    // changes nothing and the first entry stays selected.
    c->setCurrentText(text);
    c->setGeometry(l, t, w, h);
    return c;
}

QLineEdit *edit(const QString &name, QWidget *parent, int l, int t, int w, int h)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(l, t, w, h);
    return e;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora V2.2"));
    // The toolbar and both panels are created as children of this widget, so it has to exist
    // before they are built.
    setCentralWidget(new QWidget(this));
    buildMenus();
    buildToolbar();
    buildSearchPanel();
    buildListPanel();
    setMinimumSize(760, 420); // below this the search panel no longer fits
    resize(kWindowWidth, kWindowHeight);
    // A hidden window receives its resize event only when it is shown, so the first layout is done
    // by hand. It reads the geometry of the toolbar and both panels and must come after all the
    // build functions.
    layOut();
    Accessibility::nameControls(this);
}

// The refresher set in startUp captures this window; clearing it keeps a later refresh from
// calling into a destroyed object.
MainWindow::~MainWindow() { MainList::setRefresher(nullptr); }

void MainWindow::buildMenus()
{
    struct Item {
        const char *menu;
        const char *text;
        void (MainWindow::*handler)();
    };
    // Row order is menu order: a menu is created at the first row that names it, and later rows
    // append to it. The first row creates 系统功能 and the next five find it already there.
    const Item items[] = {
        {"系统功能", "数据备份", &MainWindow::onBackup},
        {"系统功能", "数据恢复导入", &MainWindow::onRestore},
        {"系统功能", "从EXCEL导入数据", &MainWindow::startImporter},
        {"系统功能", "程序初始化", &MainWindow::onInitialise},
        {"系统功能", "操作日志", &MainWindow::onAuditLog},
        {"系统功能", "退出系统", &MainWindow::onExit},
        {"数据导出操作", "导出全部来文记录到EXCEL", &MainWindow::onExportAllDocuments},
        {"数据导出操作", "导出全部传阅记录到EXCEL", &MainWindow::onExportAllHandOvers},
        {"数据导出操作", "导出当前显示的表单数据", &MainWindow::onExportCurrentList},
        {"程序帮助", "版本信息", &MainWindow::showVersion},
        {"统计查询", "超期未返回文件", &MainWindow::onOverdue},
        {"统计查询", "收文统计", &MainWindow::onStatistics},
        {"右键操作功能", "打开文件", &MainWindow::onOpenAttachment},
        {"右键操作功能", "查看传阅明细", &MainWindow::onShowCirculationHistory},
        {"右键操作功能", "打印传阅明细单", &MainWindow::onPrintCirculationDetail},
        {"右键操作功能", "删除选中数据", &MainWindow::onDeleteDocument},
    };
    右键操作功能 = new QMenu(QStringLiteral("右键操作功能"), this); // the grid's menu, not on the menu bar
    右键操作功能->setObjectName(QStringLiteral("右键操作功能"));
    // Entering the context menu beforehand makes its rows find it in the lookup below; otherwise
    // the loop would add it to the menu bar as one more menu.
    QHash<QString, QMenu *> menus{{QStringLiteral("右键操作功能"), 右键操作功能}};
    for (const Item &item : items) {
        const QString menuName = QString::fromUtf8(item.menu);
        // For a new name operator[] inserts a null pointer, and the reference lets the assignment
        // below store the created menu in the hash. A plain copy would leave the entry null and
        // produce a new menu for every row.
        QMenu *&menu = menus[menuName];
        if (!menu) {
            menu = menuBar()->addMenu(menuName);
            menu->setObjectName(menuName);
        }
        QAction *action = menu->addAction(QString::fromUtf8(item.text));
        connect(action, &QAction::triggered, this, item.handler);
    }
}

void MainWindow::buildToolbar()
{
    // The toolbar is an ordinary child of the central widget, not docked with addToolBar, so the
    // main window does not arrange it and layOut has to stretch it.
    toolbar = new QToolBar(centralWidget());
    toolbar->setObjectName(QStringLiteral("工具条1"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(20, 20));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const auto &[command, caption] : kToolbarButtons) {
        if (command == ToolbarCommand::Separator) {
            toolbar->addSeparator();
            continue;
        }
        const int index = int(command); // the button's index, as the pictures and names count
        QAction *a = toolbar->addAction(Pictures::toolbarIcon(index), caption);
        a->setObjectName(QStringLiteral("工具条1_%1").arg(index));
        // The command is copied into the lambda, which runs long after the loop variable is gone.
        connect(a, &QAction::triggered, this, [this, c = command] { onToolbar(c); });
    }
    // The height chosen here lasts, because layOut changes only the width: a size hint of 24 gives
    // 28, one of 36 stays 36. The search panel's top follows from it.
    toolbar->setGeometry(0, 0, 1142, qMax(28, toolbar->sizeHint().height()));
}

// The label goes into the field's own parent, so left and top count from the same origin as the
// field's geometry.
QLabel *MainWindow::caption(const QString &name, const QString &text, QWidget *field, int left, int top, int width)
{
    const QByteArray objectName = name.toUtf8();
    return WindowParts::captionAt(field->parentWidget(), objectName.constData(), text, QRect(left, top, width, 20), field);
}

void MainWindow::buildSearchPanel()
{
    searchPanel = new QGroupBox(centralWidget());
    searchPanel->setObjectName(QStringLiteral("分组框1"));
    // Position and width are replaced by layOut, but the height of 88 is kept and decides where
    // the list panel begins.
    searchPanel->setGeometry(0, 88, 1080, 88);
    QWidget *p = searchPanel;

    组合框_查询字段 = combo(QStringLiteral("组合框_查询字段"), ListQueries::keywordColumns(), QStringLiteral("来文标题"), p, 60, 18, 108, 20);
    编辑框_关键词 = edit(QStringLiteral("编辑框_关键词"), p, 242, 16, 96, 24);
    按钮_关键词查询 = button(QStringLiteral("按钮_关键词查询"), QStringLiteral("关键词查询"), p, 344, 16, 72, 24);
    按钮_时段查询1 = button(QStringLiteral("按钮_时段查询1"), QStringLiteral("关键词和时段组合查询"), p, 424, 16, 168, 24);
    按钮_清除查询 = button(QStringLiteral("按钮_清除查询"), QStringLiteral("清除查询"), p, 600, 16, 64, 56);
    组合框_排序字段 = combo(QStringLiteral("组合框_排序字段"), ListQueries::sortColumns(), QStringLiteral("登记号"), p, 726, 18, 108, 20);
    按钮_执行全选 = button(QStringLiteral("按钮_执行全选"), QStringLiteral("执行全选"), p, 848, 16, 64, 24);
    组合框_日期类型 = combo(QStringLiteral("组合框_日期类型"), ListQueries::dateColumns(), QStringLiteral("来文时间"), p, 60, 49, 108, 20);
    日期框_起始日期 = new QDateEdit(p);
    日期框_起始日期->setObjectName(QStringLiteral("日期框_起始日期"));
    日期框_起始日期->setGeometry(243, 47, 105, 24);
    // The text field lies over the date field at the same corner, 89 of its 105 pixels wide, which
    // leaves the right-hand 16 uncovered. It must be created after the date field, since later
    // siblings are stacked on top. The end date below is built the same way, 86 over 102.
    编辑框_起始日期 = edit(QStringLiteral("编辑框_起始日期"), p, 243, 47, 89, 24);
    日期框_终止日期 = new QDateEdit(p);
    日期框_终止日期->setObjectName(QStringLiteral("日期框_终止日期"));
    日期框_终止日期->setGeometry(423, 47, 102, 24);
    编辑框_终止日期 = edit(QStringLiteral("编辑框_终止日期"), p, 423, 47, 86, 24);
    DateField::pair(编辑框_起始日期, 日期框_起始日期, false);
    DateField::pair(编辑框_终止日期, 日期框_终止日期, false);
    按钮_时段查询 = button(QStringLiteral("按钮_时段查询"), QStringLiteral("时段查询"), p, 527, 47, 64, 24);
    组合框_排序方式 = combo(QStringLiteral("组合框_排序方式"), {QStringLiteral("正序"), QStringLiteral("倒序")}, QStringLiteral("正序"), p, 727, 50, 108, 20);
    按钮_清除全选 = button(QStringLiteral("按钮_清除全选"), QStringLiteral("清除全选"), p, 848, 48, 64, 24);

    caption(QStringLiteral("透明标签1"), QStringLiteral("查询字段"), 组合框_查询字段, 2, 18, 56);
    caption(QStringLiteral("透明标签2"), QStringLiteral("查询关键词"), 编辑框_关键词, 170, 18, 70);
    caption(QStringLiteral("透明标签3"), QStringLiteral("排序字段"), 组合框_排序字段, 668, 18, 56);
    caption(QStringLiteral("透明标签4"), QStringLiteral("时间类型"), 组合框_日期类型, 2, 49, 56);
    caption(QStringLiteral("透明标签5"), QStringLiteral("起始时间"), 编辑框_起始日期, 170, 49, 70);
    caption(QStringLiteral("透明标签6"), QStringLiteral("--截止时间"), 编辑框_终止日期, 349, 49, 72);
    caption(QStringLiteral("透明标签7"), QStringLiteral("排序方式"), 组合框_排序方式, 668, 50, 56);

    const QPair<QPushButton *, Search::Command> searches[] = {
        {按钮_关键词查询, Search::Command::Keyword},
        {按钮_时段查询, Search::Command::DateRange},
        {按钮_时段查询1, Search::Command::KeywordAndDateRange},
        {按钮_清除查询, Search::Command::Clear},
    };
    for (const auto &[b, command] : searches)
        connect(b, &QPushButton::clicked, this, [this, c = command] { search(int(c)); });
    connect(按钮_执行全选, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(按钮_清除全选, &QPushButton::clicked, this, [this] { tickAll(false); });
    // Connected after both boxes are filled, so adding their entries does not run onSortChanged,
    // which reads 组合框_排序方式.
    connect(组合框_排序字段, &QComboBox::currentIndexChanged, this, &MainWindow::onSortChanged);
    connect(组合框_排序方式, &QComboBox::currentIndexChanged, this, &MainWindow::onSortChanged);
}

void MainWindow::buildListPanel()
{
    listPanel = new QGroupBox(centralWidget());
    listPanel->setObjectName(QStringLiteral("分组框2"));
    listPanel->setGeometry(0, 177, 1080, 472);
    viewTabs = new QTabBar(listPanel);
    viewTabs->setObjectName(QStringLiteral("高级选择夹1"));
    viewTabs->setExpanding(false);
    for (const QString &t : ListQueries::tabTexts())
        viewTabs->addTab(t);
    viewTabs->setCurrentIndex(ListQueries::NewlyRegistered);
    viewTabs->setGeometry(8, 16, 1056, 32);
    documentGrid = new Grid(listPanel);
    documentGrid->setObjectName(QStringLiteral("高级表格1"));
    documentGrid->setGeometry(8, 56, 1064, 376);
    透明标签_数据结果显示 = new QLabel(listPanel);
    透明标签_数据结果显示->setObjectName(QStringLiteral("透明标签_数据结果显示"));
    透明标签_数据结果显示->setGeometry(24, 439, 216, 24);
    透明标签_超期提示 = new QLabel(listPanel);
    透明标签_超期提示->setObjectName(QStringLiteral("透明标签_超期提示"));
    透明标签_超期提示->setGeometry(256, 439, 360, 24);
    透明标签_附件文字 = new QLabel(listPanel);
    透明标签_附件文字->setObjectName(QStringLiteral("透明标签_附件文字"));
    透明标签_附件文字->setGeometry(624, 439, 360, 24);
    overdueStatus_ = new OverdueStatus(透明标签_超期提示, this);
    listCount_ = new ListCount(documentGrid, 透明标签_数据结果显示, this);
    orderPreparation_ = new OrderPreparation(透明标签_数据结果显示, this);
    // Goes through the normal load, so the chosen row is cleared when the prepared order arrives,
    // as with any other reload.
    connect(orderPreparation_, &OrderPreparation::ready, this, &MainWindow::reloadView);

    connect(viewTabs, &QTabBar::currentChanged, this, [this](int view) {
        // Until startUp has opened the connection a tab change must not load anything.
        if (ready_)
            loadView(view);
    });
    connect(documentGrid, &Grid::cursorMoved, this, &MainWindow::selectDocumentAt);
    connect(documentGrid, &Grid::contextMenuWanted, this, [this](const QPoint &at) { 右键操作功能->popup(at); });
}

// Three ways through: a cancelled login ends at once; a login that closed at creation still tries
// the main connection, so that its failure is reported, but never opens the window; a successful
// login with a working connection loads the first list. Each false return comes after endProgram,
// and the caller must not show the window then.
bool MainWindow::startUp()
{
    bool signedIn = false;
    bool failedAtCreation = false;
    {
        // The block destroys the login window, and the connection it holds, before the main
        // connection is opened.
        LoginWindow login(this);
        failedAtCreation = closedAtCreation(&login);
        // Both conditions are needed: the dialog must be accepted and the session must have a user
        // name.
        signedIn = services().showModal(&login) == QDialog::Accepted && !session().UserName.isEmpty();
    }
    // A cancelled login has ended the program. A login whose connection failed goes on
    // to the main connection, whose failure has its own message.
    if (!signedIn && !failedAtCreation) {
        services().endProgram(0);
        return false;
    }
    session().DateForm = Settings::dateForm();
    WindowParts::watchForDamage();
    WindowParts::watchForLostConnection();
    if (!RecordStore::connect(数据库连接1)) {
        services().inform(QStringLiteral("数据库连接失败！请联系软件开发者处理"));
        services().endProgram(0);
        return false;
    }
    // Whatever kept the login from succeeding, no main window opens without a user.
    if (!signedIn) {
        // Reached when the login failed at creation but the main connection then succeeded; it is
        // closed again because nobody is signed in.
        数据库连接1.close();
        services().endProgram(0);
        return false;
    }
    // Set only once the connection is open, because refresh reconnects and reloads through it.
    MainList::setRefresher([this] { refresh(); });
    list_.mode = ListSearch::None;
    // loadView does not read the direction box, so the direction has to be in list_ before the
    // first load.
    setSortDirectionFromBox();
    ready_ = true;
    viewTabs->setCurrentIndex(ListQueries::NewlyRegistered);
    // The tab was already selected while the panel was built, so the line above normally emits no
    // change signal; this explicit call makes the first load.
    loadView(ListQueries::NewlyRegistered);
    showOverdueCount();
    scanReading_ = new ScanReading(透明标签_附件文字, this);
    scanReading_->wake();
    return true;
}

int MainWindow::currentView() const { return viewTabs->currentIndex(); }

void MainWindow::setSortDirectionFromBox() { list_.direction = Search::sortDirectionFor(组合框_排序方式->currentText()); }

void MainWindow::search(int command)
{
    const Search::PanelTexts texts{编辑框_关键词->text(), 编辑框_起始日期->text(), 编辑框_终止日期->text(),
                                   组合框_排序方式->currentText()};
    // The request is reloaded only when apply returns true; otherwise the grid keeps its rows and
    // the chosen document.
    if (Search::apply(static_cast<Search::Command>(command), texts, list_))
        reloadView();
}

// All loads of the main list pass through here, whether from a tab, a search, a sort change, a
// resize or a refresh, so the clearing of the chosen row holds for each of them.
void MainWindow::loadView(int view)
{
    currentDocument_.clear(); // the list's rows are new: none is chosen until the cursor moves
    // Columns and dates are read from the panel at every load. The keyword is not among them: it
    // is handed over in search, so typing a new one has no effect on a mere reload.
    ListLoader::Panel panel{组合框_排序字段->currentText(), 组合框_查询字段->currentText(),
                            组合框_日期类型->currentText(), 编辑框_起始日期->text(), 编辑框_终止日期->text()};
    // Stored before the load because currentListQuery, the exports and the list print later read
    // the view from list_.
    list_.view = view;
    ListLoader::load(list_, panel, 数据库连接1, documentGrid, 透明标签_数据结果显示, listCount_, orderPreparation_);
}

void MainWindow::reloadView() { loadView(currentView()); }

void MainWindow::refresh()
{
    // The count has a connection of its own and runs beside the reload.
    showOverdueCount();
    WindowParts::reconnect(数据库连接1);
    reloadView();
    // Still null if a refresh comes during startUp's first load; startUp then wakes the reading
    // itself at its end.
    if (scanReading_)
        scanReading_->wake(); // an upload, a restore: new scans may be due
}

void MainWindow::showOverdueCount() { overdueStatus_->update(); }

// Column 1 must remain the 登记号 column: the document commands take their key from the value stored
// here.
void MainWindow::selectDocumentAt(int row) { currentDocument_ = documentGrid->grid()->cell(row, 1); }

QStringList MainWindow::tickedDocuments()
{
    return ListLoader::tickedDocuments(*documentGrid->grid(), 数据库连接1, list_);
}

QString MainWindow::currentListQuery() const
{
    return ListQueries::namesAreOffered(list_) ? ListQueries::text(list_) : QString();
}

// The direction is stored even before ready_, and the sort column needs no storing because
// loadView reads it from its box.
void MainWindow::onSortChanged()
{
    setSortDirectionFromBox();
    if (ready_)
        reloadView();
}

void MainWindow::tickAll(bool ticked) { documentGrid->grid()->setAllTicked(ticked); }

// Works from top to bottom, each step reading back the geometry set before it. For 1087 × 699 and
// a toolbar 28 high: search panel at y 28, list panel at y 116 with height 699 - 116 - 50 = 533,
// grid from 36 with height 533 - 36 - 40 = 457, ending at 493, and the status labels at 500.
void MainWindow::layOut()
{
    const int W = width();
    const int H = height();
    const QRect bar = toolbar->geometry();
    toolbar->setGeometry(0, 0, qMax(W, 1), bar.height());
    searchPanel->setGeometry(2, bar.y() + bar.height(), W - 20, searchPanel->height());
    const QRect top = searchPanel->geometry();
    // height() includes the menu bar, while these positions count from the central widget below
    // it; the 50 taken off makes room for that difference.
    listPanel->setGeometry(top.x(), top.y() + top.height(), top.width(), H - (top.y() + top.height()) - 50);
    viewTabs->setGeometry(2, 5, listPanel->width() - 4, 30);
    const QRect tabs = viewTabs->geometry();
    const int gridTop = tabs.y() + tabs.height() + 1;
    documentGrid->setGeometry(tabs.x(), gridTop, tabs.width(), listPanel->height() - gridTop - 40);
    // The three labels keep the x and size they were built with; only their y follows the panel's
    // bottom edge.
    透明标签_数据结果显示->move(透明标签_数据结果显示->x(), listPanel->height() - 33);
    透明标签_超期提示->move(透明标签_超期提示->x(), listPanel->height() - 33);
    透明标签_附件文字->move(透明标签_附件文字->x(), listPanel->height() - 33);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layOut();
    setSortDirectionFromBox();
    // A drag delivers many sizes; the list is reloaded once for the last of them.
    if (ready_ && !reloadPending_) {
        reloadPending_ = true;
        // A zero timer fires once control is back in the event loop, so several resizes handled
        // before that share one reload. Passing this as context cancels the call if the window is
        // destroyed first. The flag is cleared before loading, so a resize arriving during the
        // load can queue another.
        QTimer::singleShot(0, this, [this] {
            reloadPending_ = false;
            reloadView();
        });
    }
}

void MainWindow::startImporter()
{
    // Keeps the user from starting commands in this window while the import program runs; it must
    // be enabled again after the wait, whatever came of the run.
    setEnabled(false);
    services().runAndWait(Paths::inProgramFolder(QStringLiteral("Tablift")));
    setEnabled(true);
}

void MainWindow::onToolbar(Workflow::ToolbarCommand command)
{
    // View, chosen document and ticked documents are collected at the click, for every command
    // alike. The print and export callbacks instead read list_ when they are called.
    Workflow::runToolbarCommand(command, {currentView(), currentDocument_, tickedDocuments(), this, PrintCirculationSheet,
                                          [this] { PrintListReport(list_); }, [this] { onExportCurrentList(); }});
}

// The context menu's commands pass currentDocument_ on as it stands, which is an empty string when
// no row was chosen since the last load.
void MainWindow::onDeleteDocument() { Workflow::deleteDocument(currentDocument_); }

void MainWindow::onOpenAttachment() { Attachments::openForDocument(currentDocument_); }

void MainWindow::onShowCirculationHistory() { CirculationHistoryWindow::showFor(currentDocument_, this); }

void MainWindow::onPrintCirculationDetail() { PrintCirculationDetails(currentDocument_); }

void MainWindow::showVersion()
{
    VersionWindow version(this);
    services().showModal(&version);
}

// Commands whose windows and steps come with the document workflow, output and
// administration; each has its one place here.
// `what` in the order of the menu 数据导出操作: all documents, all hand-overs, the list.
void MainWindow::exportWith(void (*command)(const ExportSources &))
{
    // The rows are given as a function, so the list is read when the command asks for it and not
    // for exports that never do. The tab's caption serves as the list's name, and the last entry
    // lets the command create a progress window under an owner of its choice.
    const ExportSources sources{this, [this] { return listRows(数据库连接1, list_); },
                                viewTabs->tabText(currentView()), &数据库连接1,
                                [](QWidget *owner) -> QWidget * { return new ExportProgressWindow(owner); }};
    command(sources);
}

void MainWindow::onExportAllDocuments() { exportWith(ExportAllDocuments); }
void MainWindow::onExportAllHandOvers() { exportWith(ExportAllHandOvers); }
void MainWindow::onExportCurrentList() { exportWith(ExportCurrentList); }

// 退出系统 ends the program as closing the main window does.
void MainWindow::onExit() { close(); }

void MainWindow::onBackup() { DatabaseCommands::backup(); }

void MainWindow::onAuditLog()
{
    AuditLogWindow::showForAdministrator(
        [this](QWidget *owner, const QString &name, std::function<std::unique_ptr<TextRows>()> rows) {
            // The log's rows take the same export path as the main list, with their own name and
            // row source. Moving rows hands that source over without a copy, and owner, not this
            // window, is the parent used.
            ExportCurrentList({owner, std::move(rows), name, &数据库连接1,
                               [](QWidget *parent) -> QWidget * { return new ExportProgressWindow(parent); }});
        },
        this);
}

void MainWindow::onRestore()
{
    RestoreWindow restore(this);
    services().showModal(&restore);
    // The dialog's result is not examined, so the count is renewed after a cancel as well.
    showOverdueCount();
}

// The overdue list may record returns (through the circulation window) and change the
// number of days: the status line follows either way.
void MainWindow::onOverdue()
{
    {
        // The block destroys the overdue window before the count is started.
        OverdueWindow overdue(this);
        services().showModal(&overdue);
    }
    showOverdueCount();
}

void MainWindow::onStatistics()
{
    StatisticsWindow statistics(this);
    services().showModal(&statistics);
}

// After the initialisation (or its Cancel) the list is loaded as at program start.
void MainWindow::onInitialise()
{
    // Declared before the hooks, which capture it by reference. They must run in the order begin,
    // step, end: the step dereferences the window that begin creates and end destroys.
    std::unique_ptr<InitProgressWindow> progress;
    const DatabaseCommands::InitProgress hooks{
        [&] {
            progress = std::make_unique<InitProgressWindow>(this);
            progress->progressBar->setRange(0, 2);
            progress->show();
            // show only schedules painting; repaint draws the window at once, so it is visible
            // even if the work that follows keeps the event loop from running.
            progress->repaint();
        },
        [&](int k) { progress->progressBar->setValue(k); },
        [&] { progress.reset(); }};
    // A false result leaves the list, the tab and the overdue count untouched.
    if (!DatabaseCommands::initialise(数据库连接1, hooks))
        return;
    setSortDirectionFromBox();
    // With signals on, moving to the first view from another tab would load the list through
    // currentChanged and then again below; from the same tab no signal would come at all. Blocking
    // it and loading explicitly gives exactly one load in both cases.
    const QSignalBlocker quiet(viewTabs);
    viewTabs->setCurrentIndex(ListQueries::NewlyRegistered);
    loadView(ListQueries::NewlyRegistered);
    showOverdueCount();
}
