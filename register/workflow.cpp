/*
 * Carries out the toolbar's commands from one table. runToolbarCommand() finds the command's row,
 * tests the current document and then the tab, and calls the row's function with the context. Most
 * of these functions open a modal window; ending a circulation and deleting a document instead ask
 * first, write over a connection of their own and refresh the main list. A command without a row,
 * such as Separator, does nothing.
 */
#include "register/workflow.h"

#include "admin/settings_window.h"
#include "circulation/circulation_window.h"
#include "lists/list_queries.h"
#include "session/main_list.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "register/archive_window.h"
#include "register/edit_window.h"
#include "register/opinion_window.h"
#include "register/register_window.h"
#include "tables/documents.h"

#include <QDialog>

#include <algorithm>

namespace Workflow {

namespace {

const QString kNoDocument = QStringLiteral("当前没有数据被选择，请先选择数据！");

// A window that works on the current document.
template <class Window>
void openWindow(const ToolbarContext &c)
{
    // The window is on the stack, so it lives only until showModal() returns.
    Window window(c.current, c.parent);
    services().showModal(&window);
}

// A window that works on no document in particular.
template <class Window>
void openPlainWindow(const ToolbarContext &c)
{
    Window window(c.parent);
    services().showModal(&window);
}

void printSheets(const ToolbarContext &c)
{
    // The current document is printed only when nothing is ticked; with ticks it is left out
    // unless it is ticked itself. One tick prints at once, two or more ask first, and each call
    // also gets the whole list of ticks.
    const QStringList &ticked = c.ticked;
    if (ticked.isEmpty()) {
        c.printSheet(c.current, ticked);
        return;
    }
    if (ticked.size() > 1 &&
        !services().ask(QStringLiteral("当前共选择了%1份文件，确定要批量打印所选全部文件的传阅单么？").arg(ticked.size())))
        return;
    for (const QString &number : ticked)
        c.printSheet(number, ticked);
}

using View = ListQueries::View;

// A row with tabs needs a refusal text as well, since that is what the user is told on a tab not
// in the list.
struct Command {
    ToolbarCommand command;
    bool needsDocument;
    QList<int> tabs; // the views it is allowed on; empty: any
    QString refusal;
    std::function<void(const ToolbarContext &)> run;
};

// The toolbar. Settings come with the administration windows.
const QList<Command> &commands()
{
    using C = ToolbarCommand;
    // Rows are found by their command, not by position, so their order here is free. Export and
    // PrintList test their function first because calling an empty std::function throws.
    static const QList<Command> table = {
        {C::Register, false, {}, {}, openPlainWindow<RegisterWindow>},
        {C::Opinion, true, {View::NewlyRegistered, View::OpinionSigned},
         QStringLiteral("只有【新登记文件】和【已签拟办文件】才能进行此操作！"), openWindow<OpinionWindow>},
        {C::Circulation, true, {View::OpinionSigned, View::InCirculation},
         QStringLiteral("只有【已签拟办文件】和【传阅中文件】才能进行此操作！"), openWindow<CirculationWindow>},
        {C::EndCirculation, true, {View::InCirculation}, QStringLiteral("只有【传阅中文件】才能进行此操作！"),
         [](const ToolbarContext &c) { endCirculation(c.current); }},
        {C::PrintSheet, true, {}, {}, printSheets},
        {C::Archive, true, {View::CirculationEnded}, QStringLiteral("只有【传阅结束文件】才能进行此操作！"),
         openWindow<ArchiveWindow>},
        {C::Edit, true, {}, {}, openWindow<EditWindow>},
        {C::Settings, false, {}, {}, openPlainWindow<SettingsWindow>},
        {C::Export, false, {}, {}, [](const ToolbarContext &c) { if (c.exportList) c.exportList(); }},
        {C::PrintList, false, {}, {}, [](const ToolbarContext &c) { if (c.printList) c.printList(); }},
    };
    return table;
}

} // namespace

void runToolbarCommand(ToolbarCommand which, const ToolbarContext &context)
{
    const auto it = std::find_if(commands().begin(), commands().end(),
                                 [which](const Command &c) { return c.command == which; });
    if (it == commands().end())
        return;
    const Command &command = *it;
    // This test comes before the one of the tab, so with no row selected on a wrong tab the user
    // hears only about the selection.
    if (command.needsDocument && context.current.isEmpty()) {
        services().inform(kNoDocument);
        return;
    }
    if (!command.tabs.isEmpty() && !command.tabs.contains(context.tab)) {
        services().inform(command.refusal);
        return;
    }
    command.run(context);
}

void endCirculation(const QString &number)
{
    if (!services().ask(QStringLiteral("确定要结束当前选中文件的传阅流程么？")))
        return;
    {
        // The block ends the connection's life before the main list reloads. The reload follows a
        // refused write too, so the list is brought up to date either way.
        Connection db;
        RecordStore::connect(db);
        if (Documents::endCirculation(db, number).outcome == WriteResult::Refused)
            services().inform(QStringLiteral("传阅结束标记保存失败！"));
    }
    MainList::refresh();
}

void deleteDocument(const QString &number)
{
    if (!services().ask(QStringLiteral("确定要删除当前选中的数据么？")))
        return;
    {
        // As in endCirculation(), the connection is gone before the refresh, and only a Refused
        // outcome is told to the user.
        Connection db;
        RecordStore::connect(db);
        if (Documents::remove(db, number).outcome == WriteResult::Refused)
            services().inform(QStringLiteral("数据删除失败！"));
    }
    MainList::refresh();
}

} // namespace Workflow
