#include "output/export_commands.h"

#include "lists/text_rows.h"
#include "output/export.h"
#include "output/export_file.h"
#include "output/export_progress.h"
#include "output/xlsx_sheet.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/row_stream.h"
#include "records/schema.h"
#include "tables/whole_tables.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <memory>

namespace {

// While an export runs the progress window shows and the owner takes no input; both
// end with the export, before any message is shown.
class ExportWindow {
public:
    explicit ExportWindow(const ExportSources &s) : owner_(s.owner)
    {
        if (s.progressWindow)
            window_.reset(s.progressWindow(owner_));
        if (owner_)
            owner_->setEnabled(false);
        if (window_) {
            window_->setEnabled(true); // a window of its own stays enabled under a disabled owner
            if (owner_)
                window_->move(owner_->geometry().center() - window_->rect().center());
            window_->show();
            QCoreApplication::processEvents();
        }
    }
    ~ExportWindow() { end(); }
    void end()
    {
        window_.reset();
        if (owner_)
            owner_->setEnabled(true);
        owner_ = nullptr;
    }
    QProgressBar *bar(const char *name) const
    {
        return window_ ? window_->findChild<QProgressBar *>(QString::fromUtf8(name)) : nullptr;
    }

private:
    QPointer<QWidget> owner_;
    std::unique_ptr<QWidget> window_;
};

using Body = std::function<void(XlsxSheet &, ExportProgress &)>;

// One export from start to end: the temporary file, the sheet, the progress window,
// then the workbook's own name, the messages, and the opening.
void run(const ExportSources &sources, const QString &what, const Body &body)
{
    ExportFile::Pending file;
    XlsxSheet sheet;
    ExportWindow window(sources);
    if (!file.begin(what)) {
        window.end();
        services().inform(ExportMessages::kCannotWrite.arg(file.folderPath(), file.error()));
        return;
    }
    if (!sheet.open(file.temporaryPath())) {
        window.end();
        file.abandon();
        services().inform(ExportMessages::kCannotCreate);
        return;
    }
    ExportProgress progress(window.bar("进度条1"), window.bar("进度条2"));
    body(sheet, progress);
    const bool written = sheet.close();
    window.end();
    const QString path = written ? file.finish() : QString();
    if (path.isEmpty()) {
        file.abandon();
        services().inform(ExportMessages::kCannotWrite.arg(file.folderPath(), written ? file.error() : sheet.error()));
        return;
    }
    if (sheet.cutCells() > 0)
        services().inform(ExportMessages::kCellsCut.arg(sheet.cutCells()));
    if (!services().openWithAssociated(path))
        services().inform(ExportMessages::kNoProgram.arg(path));
}

// A connection closed meanwhile is opened again; when that fails nothing is exported.
bool connected(Connection *connection)
{
    if (connection && !connection->isConnected())
        RecordStore::connect(*connection);
    if (connection && connection->isConnected())
        return true;
    services().inform(ExportMessages::kNoConnection);
    return false;
}

void exportTable(const ExportSources &sources, const QString &table)
{
    if (!connected(sources.connection))
        return;
    const int count = WholeTables::rowCount(*sources.connection, table);
    RowStream records(sources.connection);
    WholeTables::openByNumber(records, table);
    run(sources, table, [&](XlsxSheet &sheet, ExportProgress &progress) {
        ExportRecordset(records, count, sheet, progress);
    });
}

} // namespace

void ExportCurrentList(const ExportSources &sources)
{
    // The title row is the grid's first row: a list with no rows below it has no data.
    std::unique_ptr<TextRows> rows = sources.listRows ? sources.listRows() : nullptr;
    if (QString unreadable; !rows || !rows->open(&unreadable) || rows->rowCount() < 1) {
        services().inform(ExportMessages::kNothingToExport);
        return;
    }
    run(sources, sources.listName, [&](XlsxSheet &sheet, ExportProgress &progress) {
        ExportGrid(*rows, sheet, progress);
    });
}

void ExportAllDocuments(const ExportSources &sources) { exportTable(sources, Schema::kDocuments); }

void ExportAllHandOvers(const ExportSources &sources) { exportTable(sources, Schema::kCirculation); }
