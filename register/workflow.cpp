#include "register/workflow.h"

#include "admin/settings_window.h"
#include "circulation/circulation_window.h"
#include "platform/main_list.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/sql_text.h"
#include "register/archive_window.h"
#include "register/edit_window.h"
#include "register/opinion_window.h"
#include "register/register_window.h"
#include "shell/session.h"

#include <QDialog>

namespace Workflow {

namespace {

const QString kNoDocument = QStringLiteral("当前没有数据被选择，请先选择数据！");

template <class Window>
void openWindow(const ToolbarContext &c)
{
    Window window(c.parent);
    services().showModal(&window);
}

void printSheets(const ToolbarContext &c)
{
    const QStringList &ticked = session().TickedDocuments;
    if (ticked.isEmpty()) {
        c.printSheet(session().CurrentDocument);
        return;
    }
    if (ticked.size() > 1 &&
        !services().ask(QStringLiteral("当前共选择了%1份文件，确定要批量打印所选全部文件的传阅单么？").arg(ticked.size())))
        return;
    for (const QString &number : ticked)
        c.printSheet(number);
}

struct Command {
    bool needsDocument;
    QList<int> tabs; // empty: any tab
    QString refusal;
    std::function<void(const ToolbarContext &)> run;
};

// The toolbar, by button index. Settings, export and the list report come with the
// administration and output windows.
const QHash<int, Command> &commands()
{
    static const QHash<int, Command> table = {
        {0, {false, {}, {}, openWindow<RegisterWindow>}},
        {1, {true, {1, 2}, QStringLiteral("只有【新登记文件】和【已签拟办文件】才能进行此操作！"), openWindow<OpinionWindow>}},
        {2, {true, {2, 3}, QStringLiteral("只有【已签拟办文件】和【传阅中文件】才能进行此操作！"), openWindow<CirculationWindow>}},
        {3, {true, {3}, QStringLiteral("只有【传阅中文件】才能进行此操作！"), [](const ToolbarContext &) { endCirculation(); }}},
        {4, {true, {}, {}, printSheets}},
        {5, {true, {4}, QStringLiteral("只有【传阅结束文件】才能进行此操作！"), openWindow<ArchiveWindow>}},
        {7, {true, {}, {}, openWindow<EditWindow>}},
        {8, {false, {}, {}, openWindow<SettingsWindow>}},
        {9, {false, {}, {}, [](const ToolbarContext &) {}}},
        {10, {false, {}, {}, [](const ToolbarContext &) {}}},
    };
    return table;
}

// The document's row of 收文登记表 and, for deletion, its hand-overs.
QString documentQuery(const QString &number)
{
    return QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number);
}

QString handOversQuery(const QString &number)
{
    return QStringLiteral("select * from 传阅登记表 where 登记号=") + SqlText::quoted(number);
}

} // namespace

void runToolbarCommand(int index, const ToolbarContext &context)
{
    session().TickedDocuments = context.ticked;
    const auto it = commands().constFind(index);
    if (it == commands().constEnd())
        return;
    const Command &command = it.value();
    if (command.needsDocument && session().CurrentDocument.isEmpty()) {
        services().inform(kNoDocument);
        return;
    }
    if (!command.tabs.isEmpty() && !command.tabs.contains(context.tab)) {
        services().inform(command.refusal);
        return;
    }
    command.run(context);
}

void endCirculation()
{
    if (!services().ask(QStringLiteral("确定要结束当前选中文件的传阅流程么？")))
        return;
    {
        Connection db;
        Recordset rs;
        RecordStore::connect(db);
        rs.bind(&db);
        rs.open(documentQuery(session().CurrentDocument));
        if (rs.recordCount() > 0) {
            rs.setText("处理状态", Schema::kCirculationEnded);
            rs.update();
        }
        rs.close();
    }
    MainList::refresh();
}

void deleteCurrentDocument()
{
    if (!services().ask(QStringLiteral("确定要删除当前选中的数据么？")))
        return;
    const QString number = session().CurrentDocument;
    if (!number.isEmpty()) {
        Connection db;
        Recordset rs;
        RecordStore::connect(db);
        rs.bind(&db);
        // The hand-overs first, then the document, together or not at all.
        db.begin();
        rs.open(handOversQuery(number));
        bool ok = rs.recordCount() == 0 || rs.remove(Recordset::AllRows);
        rs.open(documentQuery(number));
        if (ok && rs.recordCount() > 0)
            ok = rs.remove(Recordset::CurrentRow);
        rs.close();
        if (ok)
            db.commit();
        else
            db.rollback();
    }
    MainList::refresh();
}

} // namespace Workflow
