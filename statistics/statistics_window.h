#pragma once
// 收文统计: for a period of arrival and a grouping, the table of counts with its total
// row, the chart of it, and the average days to archiving and to return. The table
// exports to a workbook; table and chart print and save as PDF.
#include "records/connection.h"
#include "tables/statistics.h"

#include <QDialog>

class Grid;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget *parent = nullptr);
    ~StatisticsWindow() override;

    QLineEdit *编辑框_起始日期;
    QDateEdit *日期框_起始日期;
    QLineEdit *编辑框_终止日期;
    QDateEdit *日期框_终止日期;
    QComboBox *组合框_统计方式;
    QPushButton *按钮_统计;
    Grid *countGrid;
    QChartView *图表_统计;
    QLabel *标签_平均天数;
    QPushButton *按钮_导出;
    QPushButton *按钮_打印;
    QPushButton *按钮_保存PDF;
    QPushButton *按钮_关闭;

    // What the window shows now.
    const Statistics::Table &table() const { return table_; }

private:
    void createControls();
    void createButtons();
    // Reads the period and the grouping and counts; a period that is no period is
    // refused with a message, and what the window shows stays.
    void countAgain();
    bool readPeriod(Statistics::Period *period);
    void showTable(const Statistics::Table &table);
    QString heading() const;
    QString chartTitle() const;
    void exportTable();
    void print();
    void savePdf();

    Connection 数据库连接1;
    Statistics::Table table_;
    Statistics::Period period_;
};
