#pragma once
// The three export commands of the main window: the current list as shown, all
// documents, all hand-overs. Each writes a workbook into the user's documents folder
// and opens it with the desktop's program for spreadsheets.
#include <QString>
#include <functional>

#include <memory>

class Connection;
class QWidget;
class TextRows;

struct ExportSources {
    QWidget *owner = nullptr;         // takes no input while an export runs
    // The main list as its grid shows it, read afresh from the register (through the
    // list's own statement) when the list is exported.
    std::function<std::unique_ptr<TextRows>()> listRows;
    QString listName;                 // names the workbook of the list (the tab's text)
    Connection *connection = nullptr; // the main connection
    // Makes the export progress window, with the bars 进度条1 and 进度条2.
    std::function<QWidget *(QWidget *owner)> progressWindow;
};

void ExportCurrentList(const ExportSources &sources);
void ExportAllDocuments(const ExportSources &sources);
void ExportAllHandOvers(const ExportSources &sources);

namespace ExportMessages {
inline const QString kNothingToExport = QStringLiteral("当前表单没有数据可导出！");
// The workbook cannot be created at all.
inline const QString kCannotCreate = QStringLiteral("Excel 程序创建失败！可能没有安装Excel");
// A workbook that could not be written into the folder: %1 the folder, %2 the reason.
// Nothing is left behind.
inline const QString kCannotWrite = QStringLiteral("数据未能导出：导出文件不能写入文件夹“%1”（%2）。");
inline const QString kNoConnection = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
// %1 the full path of the workbook.
inline const QString kNoProgram = QStringLiteral("数据已导出到文件：\n%1\n没有找到可以打开此文件的程序，请用电子表格程序打开它。");
// %1 the number of cells.
inline const QString kCellsCut = QStringLiteral("有 %1 个单元格的文字超过 32767 个字符，导出时已截到这个长度。");
} // namespace ExportMessages
