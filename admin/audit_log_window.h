#pragma once
// 操作日志: the register's log of changes for the administrator: rows of a period, an
// account, a kind and a 登记号, newest first, read a page at a time; exported to a
// workbook; and 校验, which reads the whole chain again.
#include "records/audit_log.h"
#include "records/connection.h"

#include <QDialog>
#include <functional>
#include <memory>

class Grid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TextRows;

class AuditLogWindow : public QDialog {
    Q_OBJECT
public:
    // Writes rows to a workbook through the export layer (the caller's); `rows` are read
    // from the register as the export asks for them.
    using Export = std::function<void(QWidget *owner, const QString &name, std::function<std::unique_ptr<TextRows>()> rows)>;

    AuditLogWindow(Export exportRows, QWidget *parent = nullptr);
    ~AuditLogWindow() override;

    // For the administrator only; others are told they may not.
    static void showForAdministrator(const Export &exportRows, QWidget *parent);

    QLineEdit *编辑框_开始日期 = nullptr;
    QLineEdit *编辑框_结束日期 = nullptr;
    QComboBox *组合框_账号 = nullptr;
    QComboBox *组合框_类别 = nullptr;
    QLineEdit *编辑框_登记号 = nullptr;
    QPushButton *按钮_查询 = nullptr;
    QPushButton *按钮_导出 = nullptr;
    QPushButton *按钮_校验 = nullptr;
    QPushButton *按钮_关闭 = nullptr;
    Grid *logGrid = nullptr;
    QLabel *标签_统计显示 = nullptr;

    AuditLog::Filter filter() const;
    void refresh();
    // What 校验 found, as it was told.
    QString verify();

private:
    void createControls();

    Export export_;
    Connection 数据库连接1;
};

// The log rows of `statement` (AuditLog's list statements) as a grid shows them, read a
// page at a time; for any grid of the program.
void FillLogGrid(Grid *grid, Connection &connection, const QString &statement, const QString &count);
