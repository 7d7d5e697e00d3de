#pragma once
// The main window: search panel, the six list views under a tab strip, the grid of
// documents with its status line, toolbar, menus and the grid's context menu.
#include "records/connection.h"
#include "records/list_request.h"
#include "register/workflow.h"

#include <QMainWindow>

struct ExportSources;
class Grid;
class ListCount;
class OrderPreparation;
class OverdueStatus;
class ScanReading;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QToolBar;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: login, date form, main connection, first list. False
    // when the program is to end.
    bool startUp();

    // Reloads the view of the tab showing with the search in force.
    void reloadView();
    // After another window changed data: reconnect, then reload.
    void refresh();
    int currentView() const;

    // The 登记号 of the ticked rows, top to bottom.
    QStringList tickedDocuments();
    // The list the grid shows, as last loaded; and its Access-dialect text (empty for a
    // list that names a column the search panel does not offer, which shows no rows).
    const ListRequest &currentList() const { return list_; }
    QString currentListQuery() const;

    // The 登记号 of the row under the grid's cursor; empty when there is none (no row
    // chosen since the list was last loaded).
    QString currentDocument() const { return currentDocument_; }

    // The main connection, which the lists and the export read through.
    Connection &connection() { return 数据库连接1; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Controls. Tests and users find them by the object names the program gives them
    // (工具条1, 分组框1, 高级选择夹1, 高级表格1, …).
    QToolBar *toolbar;
    QGroupBox *searchPanel;
    QComboBox *组合框_查询字段;
    QLineEdit *编辑框_关键词;
    QPushButton *按钮_关键词查询;
    QPushButton *按钮_时段查询1;
    QPushButton *按钮_清除查询;
    QComboBox *组合框_排序字段;
    QPushButton *按钮_执行全选;
    QComboBox *组合框_日期类型;
    QLineEdit *编辑框_起始日期;
    QDateEdit *日期框_起始日期;
    QLineEdit *编辑框_终止日期;
    QDateEdit *日期框_终止日期;
    QPushButton *按钮_时段查询;
    QComboBox *组合框_排序方式;
    QPushButton *按钮_清除全选;
    QGroupBox *listPanel;
    QTabBar *viewTabs;
    Grid *documentGrid;
    QLabel *透明标签_数据结果显示;
    QLabel *透明标签_超期提示; // how many hand-overs are overdue
    QLabel *透明标签_附件文字; // how many scans are still being read
    QMenu *右键操作功能;

    Connection 数据库连接1;

    void buildMenus();
    void buildToolbar();
    void buildSearchPanel();
    void buildListPanel();
    QLabel *caption(const QString &name, const QString &text, QWidget *field, int left, int top, int width);
    void layOut();
    void setSortDirectionFromBox();
    void loadView(int view);
    void selectDocumentAt(int row);

    // Commands of the toolbar and the menus.
    void onToolbar(Workflow::ToolbarCommand command);
    void onSortChanged();
    void tickAll(bool ticked);
    void startImporter();
    void showVersion();
    void onBackup();
    void onRestore();
    void onOverdue();
    void onStatistics();
    // The overdue count in the status line, after every refresh; counted while the
    // window goes on.
    void showOverdueCount();
    void onInitialise();
    void onAuditLog();
    void onOpenAttachment();
    void onShowCirculationHistory();
    void onPrintCirculationDetail();
    void onDeleteDocument();
    void onExportAllDocuments();
    void onExportAllHandOvers();
    void onExportCurrentList();
    void exportWith(void (*command)(const ExportSources &));
    void onExit();
    void search(int command);

    OverdueStatus *overdueStatus_;
    ListCount *listCount_; // the count of the list shown, apart from its first screen
    OrderPreparation *orderPreparation_; // order keys due in large numbers, computed apart
    ScanReading *scanReading_ = nullptr; // the words of the scans, read apart
    QString currentDocument_;
    bool ready_ = false;
    ListRequest list_; // the search, the order and the view of the list shown
    bool reloadPending_ = false;
};
