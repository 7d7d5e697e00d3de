#pragma once
// 超期未返回文件: the hand-overs still out longer than the number of days in the
// settings, longest out first. The number can be changed here (it is kept in the
// settings); a row opens the document's circulation window, where the return is
// recorded, and the list is read again when that window closes. The list prints and
// exports as shown.
#include "records/connection.h"

#include <QDialog>

class Grid;
class QLabel;
class QLineEdit;
class QPushButton;

class OverdueWindow : public QDialog {
    Q_OBJECT
public:
    explicit OverdueWindow(QWidget *parent = nullptr);
    ~OverdueWindow() override;

    QLineEdit *编辑框_超期天数;
    QPushButton *按钮_刷新;
    Grid *overdueGrid;
    QLabel *标签_统计显示;
    QPushButton *按钮_传阅记录;
    QPushButton *按钮_打印;
    QPushButton *按钮_导出;
    QPushButton *按钮_关闭;

    // The days the list is shown for.
    int days() const { return days_; }

private:
    void createControls();
    // Takes the days typed, keeps them in the settings and reads the list again; a
    // number that is no number of days is refused with a message, and nothing changes.
    void applyDays();
    void load();
    void openCirculation(int row);
    void print();
    void exportList();

    Connection 数据库连接1;
    int days_ = 0;
};
