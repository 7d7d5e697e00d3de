#pragma once
// The restore window ("数据导入"): replaces the data of the program's database with
// that of another copy, normally an earlier backup. The source is checked before
// anything changes, and the copy is all or nothing.
#include "records/connection.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    explicit RestoreWindow(QWidget *parent = nullptr);
    ~RestoreWindow() override;

    QLineEdit *编辑框_源数据库 = nullptr;
    QPushButton *按钮_选择 = nullptr;
    QProgressBar *tableBar = nullptr;
    QProgressBar *rowBar = nullptr;
    QLabel *hint = nullptr;
    QPushButton *按钮_执行导入 = nullptr;

    // The copy queries, one per table in the order they are handled.
    const QStringList &restoreTableList() const { return RestoreTableList; }

private:
    void createControls();
    void chooseSource();
    void runRestore();
    void showProgress(int table, qint64 done, qint64 total);

    Connection 数据库连接1; // the program's own database
    QStringList RestoreTableList;
};
