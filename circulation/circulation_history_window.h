#pragma once
// The circulation history window: the hand-overs of the selected document, read only,
// with the number of hand-overs underneath. It writes nothing.
#include "records/connection.h"

#include <QDialog>

class Grid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CirculationHistoryWindow : public QDialog {
    Q_OBJECT
public:
    // The window shows the hand-overs of `document` (登记号).
    explicit CirculationHistoryWindow(const QString &document, QWidget *parent = nullptr);
    ~CirculationHistoryWindow() override;

    // The context menu's 查看传阅明细: the history of `document`, shown modally. No
    // document is required: with none chosen (empty) the window shows an empty
    // header, an empty list and the count 0.
    static void showFor(const QString &document, QWidget *parent);

    QGroupBox *headerBox;       // 分组框1: the document shown
    QLineEdit *编辑框_来文字号;
    QLineEdit *编辑框_来文单位;
    QLineEdit *编辑框_来文标题;
    QGroupBox *handOverListBox; // 分组框3
    Grid *handOverGrid;         // 高级表格1: the document's hand-overs
    QLabel *标签_统计显示;
    QPushButton *按钮_操作日志; // the document's rows of the log of changes

    // The window listing the document's rows of the log, newest first.
    void showDocumentLog();

private:
    QString document_;
    Connection 数据库连接1;
};
