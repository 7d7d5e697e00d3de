#pragma once
// The toolbar's one dispatcher, and the two workflow steps that need no window: the
// end of circulation and the deletion of a document.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Workflow {

// The toolbar's commands in the order of their buttons; the number of a command is
// its button's index (Separator is the gap between 存档登记 and 信息修改).
enum class ToolbarCommand {
    Register = 0,   // 收文登记
    Opinion,        // 拟办意见
    Circulation,    // 传阅记录
    EndCirculation, // 传阅结束标记
    PrintSheet,     // 打印传阅单
    Archive,        // 存档登记
    Separator,
    Edit,           // 信息修改
    Settings,       // 系统设置
    Export,         // 导出到EXCEL
    PrintList,      // 打印当前表单
};

// What a command works on: the main grid's selection and the window's own steps.
struct ToolbarContext {
    int tab = 0;                 // the tab showing (a ListQueries::View)
    QString current;             // 登记号 of the row under the cursor; empty when none
    QStringList ticked;          // 登记号 of the ticked rows, top to bottom
    QWidget *parent = nullptr;   // owner of the windows opened
    // Prints the circulation sheet of one document of the ticked rows (or of the
    // current document when none is ticked).
    std::function<void(const QString &number, const QStringList &ticked)> printSheet;
    std::function<void()> printList;                 // prints the current list
    std::function<void()> exportList;                // exports the list shown to a workbook
};

// Runs a toolbar command after the tests of the current document and of the tab.
void runToolbarCommand(ToolbarCommand command, const ToolbarContext &context);

// Ends the circulation of document `number` after confirmation.
void endCirculation(const QString &number);
// Deletes document `number` and its hand-overs after confirmation; the attachment
// file stays on disk.
void deleteDocument(const QString &number);

} // namespace Workflow
