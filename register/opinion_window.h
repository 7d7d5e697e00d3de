#pragma once
// The opinion window: records the proposed handling opinion (拟办意见) of the selected
// document and moves it to 已签拟办. The main list is refreshed once, when the window
// is closed, whether or not anything was saved.
#include "records/connection.h"

#include <QDialog>

class QCloseEvent;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class OpinionWindow : public QDialog {
    Q_OBJECT
public:
    // The window works on `document` (登记号).
    explicit OpinionWindow(const QString &document, QWidget *parent = nullptr);
    ~OpinionWindow() override;

    // Closing the window, however it is closed, refreshes the main list once.
    void done(int result) override;

    QGroupBox *headerBox;  // 分组框1: the document the window works on
    QLineEdit *编辑框_来文字号;
    QLineEdit *编辑框_来文单位;
    QLineEdit *编辑框_来文标题;
    QGroupBox *opinionBox; // 分组框2
    QPlainTextEdit *编辑框_拟办意见;
    QPushButton *按钮_修改;
    QPushButton *按钮_保存;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void finish();
    void load();
    void save();
    void allowChange();
    void setEditable(bool editable);

    Connection 数据库连接1;
    QString document_;
    bool finished_ = false;
};
