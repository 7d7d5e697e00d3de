#pragma once
// The circulation window: records each hand-over of the selected document to a
// reader, and lists the document's hand-overs, the latest first. Closing it moves a
// document that has at least one hand-over to 传阅中 and refreshes the main list;
// destroying it without closing it writes nothing.
#include "records/connection.h"

#include <QDialog>

class Grid;
class QCloseEvent;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;


class CirculationWindow : public QDialog {
    Q_OBJECT
public:
    // The window works on `document` (登记号).
    explicit CirculationWindow(const QString &document, QWidget *parent = nullptr);
    ~CirculationWindow() override;

    // Closing the window, however it is closed, runs finish() once.
    void done(int result) override;

    QGroupBox *headerBox;       // 分组框1: the document the window works on
    QLineEdit *编辑框_来文字号;
    QLineEdit *编辑框_来文单位;
    QLineEdit *编辑框_来文标题;

    QGroupBox *handOverBox;     // 分组框2: the hand-over being entered
    QLineEdit *编辑框_传阅序号;
    QLineEdit *编辑框_传阅时间;
    QDateTimeEdit *日期框_传阅时间;
    QLineEdit *编辑框_阅文人员;
    QPlainTextEdit *编辑框_阅文意见;
    QLineEdit *编辑框_返回时间;
    QDateTimeEdit *日期框_返回时间;
    QLineEdit *编辑框_备注;
    QPushButton *按钮_新增;
    QPushButton *按钮_修改;
    QPushButton *按钮_保存;

    QGroupBox *handOverListBox; // 分组框3
    Grid *handOverGrid;         // 高级表格1: the document's hand-overs

    // The 传阅序号 of the hand-over the boxes show; empty when none.
    QString selectedHandOver() const { return selected_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Mode { New, Edit };

    void createControls();
    void connectControls();
    void loadHeaderAndList();
    void selectRow(int row);
    void showHandOver(const QString &sequence);
    void startNew();
    void startChange();
    void save();
    void setEntriesUnlocked(bool unlocked);
    void reconnectIfNeeded();
    // Run once, when the window is closed: the state change and the main-list refresh.
    void finish();

    Connection 数据库连接1;
    QString document_;
    QString selected_;
    Mode mode_ = Mode::New;
    bool finished_ = false;
};
