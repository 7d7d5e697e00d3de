#pragma once
// The login window: the user names an account of 用户信息表 and gives its password
// before the main window can be used. It ends only by a successful login (accepted)
// or by a confirmed cancel, which ends the program.
#include "records/connection.h"

#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QPushButton;
class RefillComboBox;

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget *parent = nullptr);
    ~LoginWindow() override;

    QLabel *titleLabel;
    QLabel *nameCaption;
    QLabel *passwordCaption;
    RefillComboBox *组合框_用户名称;
    QLineEdit *编辑框_用户密码;
    QPushButton *按钮_登录;
    QPushButton *按钮_取消;

public slots:
    // Escape and other rejections do nothing: only a login or a confirmed cancel ends
    // the window.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A close request (window manager, Alt+F4) asks whether to cancel the login.
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void connectControls();
    void openConnection();
    void refillNames();
    void logIn();
    void askToCancel(const QString &question, const QString &title);

    Connection 数据库连接1;
    QPixmap background_;
    bool loggedIn_ = false;
};
