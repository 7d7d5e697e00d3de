// The two outputs of the whole list: the list report in its preview (first page, then
// every page laid out and the last one shown) and the grid export to a workbook, both
// reading the list again through its statement, as their commands do.
#include "bench/bench_lists.h"

#include "bench/bench_memory.h"
#include "bench/bench_report_engine.h"
#include "bench/bench_setup.h"
#include "lists/text_rows.h"
#include "output/export.h"
#include "output/export_progress.h"
#include "output/report/report_engine.h"
#include "output/report/report_preview.h"
#include "output/xlsx_sheet.h"
#include "session/session.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

// The steps of the list report's command up to its preview, the first page shown; then
// every page laid out and the last page shown, as paging to the end does.
void printReport(const ListRequest &list)
{
    double firstMs = 0, allMs = 0;
    int pages = 0;
    malloc_trim(0);
    const Measure m = measure([&] {
        QElapsedTimer t;
        t.start();
        auto engine = listReportEngine(list);
        ReportPreview preview(*engine, QStringLiteral("文件列表"));
        firstMs = t.nsecsElapsed() / 1e6;
        engine->document().paginate(-1);
        pages = engine->document().knownPages();
        preview.showPage(pages - 1);
        allMs = t.nsecsElapsed() / 1e6;
    });
    std::printf("list report: first page shown %.1f ms, all %d pages laid out and the last shown %.1f ms; memory "
                "growth at the peak %.1f MB\n",
                firstMs, pages, allMs, m.growthMb);
}

// As the export of the current list does: the list read again through its statement,
// written top to bottom.
void printExport(Connection &db, const ListRequest &list)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/list.xlsx");
    malloc_trim(0);
    const Measure m = measure([&] {
        const auto rows = listRows(db, list);
        QString unreadable;
        rows->open(&unreadable);
        XlsxSheet sheet;
        ExportProgress progress;
        sheet.open(out);
        ExportGrid(*rows, sheet, progress);
        sheet.close();
    });
    std::printf("grid export of the list: %.1f s, memory growth at the peak %.1f MB, workbook %.1f MB\n", m.seconds,
                m.growthMb, QFileInfo(out).size() / 1048576.0);
}

} // namespace

void printOutput(ListBench &b)
{
    b.list.mode = ListSearch::None;
    loadView(b, ListView::AllDocuments);
    readScreen(b.grid, 0);
    std::printf("outputs of the whole list (%d rows):\n", b.grid.grid()->rowCount());
    std::fflush(stdout);
    printReport(b.list);
    std::fflush(stdout);
    printExport(b.reg.db, b.list);
}
