#pragma once
// The archive window: records under which number, where, when and by whom the
// selected document is filed, and moves it to 已存档. A save refreshes the main list
// and closes the window; closing without a save writes nothing.
#include "records/connection.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class ArchiveWindow : public QDialog {
    Q_OBJECT
public:
    // The window works on `document` (登记号).
    explicit ArchiveWindow(const QString &document, QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    QGroupBox *headerBox;  // 分组框1: the document the window works on
    QLineEdit *编辑框_来文字号;
    QLineEdit *编辑框_来文单位;
    QLineEdit *编辑框_来文标题;
    QGroupBox *archiveBox; // 分组框4
    QLineEdit *编辑框_存档时间;
    QDateEdit *日期框_存档时间;
    QLineEdit *编辑框_存档编号;
    QLineEdit *编辑框_存档人;
    QLineEdit *编辑框_存档位置;
    QPushButton *按钮_保存;

private:
    void createControls();
    void load();
    void save();

    Connection 数据库连接1;
    QString document_;
};
