#pragma once
// The edit window ("信息修改") corrects every field of the document it is given, its
// opinion and archive fields included. It works on that
// document until it closes and never changes its 处理状态.
#include "register/document_form.h"

class EditWindow : public DocumentForm {
    Q_OBJECT
public:
    // The window works on `document` (登记号).
    explicit EditWindow(const QString &document, QWidget *parent = nullptr);
    ~EditWindow() override;

    QGroupBox *opinionBox = nullptr; // 分组框3
    QPlainTextEdit *编辑框_拟办意见 = nullptr;
    QGroupBox *archiveBox = nullptr; // 分组框4
    QLineEdit *编辑框_存档时间 = nullptr;
    QDateEdit *日期框_存档时间 = nullptr;
    QLineEdit *编辑框_存档编号 = nullptr;
    QLineEdit *编辑框_存档人 = nullptr;
    QLineEdit *编辑框_存档位置 = nullptr;

    // The 登记号 the window works on.
    const QString &document() const { return document_; }

private:
    void createControls();
    void load();
    void unlock();
    void save();

    QString document_;
};
