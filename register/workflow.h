#pragma once
// The toolbar's one dispatcher, and the two workflow steps that need no window: the
// end of circulation and the deletion of a document.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Workflow {

struct ToolbarContext {
    int tab = 0;                 // the tab showing
    QStringList ticked;          // 登记号 of the ticked rows, top to bottom
    QWidget *parent = nullptr;   // owner of the windows opened
    std::function<void(const QString &)> printSheet; // prints one circulation sheet
    std::function<void()> exportList;                // exports the list shown to a workbook
};

// Runs toolbar command `index` (0 to 10, 6 being the separator) after the tests of
// the current document and of the tab.
void runToolbarCommand(int index, const ToolbarContext &context);

// Ends the circulation of the current document after confirmation.
void endCirculation();
// Deletes the current document and its hand-overs after confirmation; the attachment
// file stays on disk.
void deleteCurrentDocument();

} // namespace Workflow
