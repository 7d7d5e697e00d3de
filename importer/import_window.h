#pragma once
// The importer's one window: choose a workbook, read its column names, pick a table
// and the fields, and import.
#include "importer/workbook.h"
#include "records/connection.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class ImportWindow : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs the start-up: the main program must be running, then
    // the table list is loaded.
    explicit ImportWindow(QWidget *parent = nullptr);
    ~ImportWindow() override;

    // False when the start-up ended the program (the main program is not running).
    bool started() const { return started_; }
    bool importing() const { return importing_; }

    static QString mainProgramName() { return QStringLiteral("Velmora"); }

    QLineEdit *编辑框_要打开的EXCEL;
    QPushButton *按钮_选择;
    QLineEdit *编辑框_列名行号;
    QPushButton *按钮_读取EXCEL;
    QLineEdit *reminder;
    QGroupBox *matchingBox;
    QListWidget *选择列表框_列名;
    QPushButton *按钮_全选列名, *按钮_反选列名, *按钮_取消选择列名, *按钮_删除列名;
    QPushButton *按钮_全选字段, *按钮_反选字段, *按钮_取消选择字段, *按钮_删除字段;
    QListWidget *选择列表框_字段;
    QListWidget *tableList;
    QGroupBox *progressBox;
    QProgressBar *progressBar;
    QPushButton *按钮_开始导入;
    QLabel *标签_导入提示;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildTop();
    void buildLists();
    void buildColumnList(QWidget *box);
    void buildFieldList(QWidget *box);
    void buildBottom();
    void connectControls();
    void startUp();
    void loadTables();

    void chooseFile();
    void readColumnNames();
    bool headerRowFrom(const Spreadsheet::UsedRange &range, int *row);
    void listFields();
    void removeCurrent(QListWidget *list);
    void startImport();
    void showImporting(bool on);
    void askToStop();

    Connection 数据库连接1;
    bool started_ = false;
    bool importing_ = false;
    bool stopWanted_ = false; // the user chose to stop the import running
    bool asking_ = false;     // the stop question is showing

    // The open workbook and what "读取EXCEL" took from it.
    std::unique_ptr<Spreadsheet::Workbook> workbook_;
    QStringList columnNames_;
    Spreadsheet::UsedRange range_;
    int headerRow_ = 0;
    QString fieldsTable_; // the table whose fields the field list shows
};
