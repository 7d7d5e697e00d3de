/*
 * Builds report engines from a grid and shows them in a preview. Both forms take the same path: a
 * template is loaded, the print job named, the heading set and the grid's titles and cells handed
 * over as detail rows. The statistics form then adds the averages text and the chart drawing to
 * the engine it got back. The caller holds the shared pointer, and preview() borrows the engine by
 * reference.
 */
#include "output/statistics_report.h"

#include "lists/text_rows.h"
#include "output/print_support.h"
#include "output/report/report_engine.h"
#include "platform/grid.h"
#include "platform/services.h"

namespace StatisticsReport {

namespace {

using Report::Kind;

// Every column of the grid, titled as it is, with its cells as shown.
void giveRows(ReportEngine &engine, const GridModel &grid)
{
    // The titles become the field names, so retitling a grid column also renames the field that a
    // template column binds to. Cells follow in the same column order.
    QStringList fields;
    for (int c = 0; c < grid.columnCount(); ++c)
        fields << grid.title(c);
    QVector<QStringList> rows;
    rows.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << grid.cell(r, c);
        rows << cells;
    }
    engine.setDetailRows(heldRows(fields, rows));
}

std::shared_ptr<ReportEngine> filled(const QString &file, const QString &job, const GridModel &grid, const QString &heading)
{
    auto engine = Printing::engineWithTemplate(file);
    engine->setJobName(job);
    engine->setText(engine->control(QStringLiteral("报表标题"), Kind::Static), heading);
    giveRows(*engine, grid);
    return engine;
}

} // namespace

std::shared_ptr<ReportEngine> overdueList(const GridModel &grid, const QString &heading)
{
    return filled(QStringLiteral("overdue.grf"), QStringLiteral("超期未返回文件"), grid, heading);
}

std::shared_ptr<ReportEngine> statistics(const GridModel &grid, const QString &heading, const QString &averages,
                                         std::function<void(QPainter &, const QRectF &)> chart)
{
    auto engine = filled(QStringLiteral("statistics.grf"), QStringLiteral("收文统计"), grid, heading);
    engine->setText(engine->control(QStringLiteral("平均天数"), Kind::Memo), averages);
    engine->setDrawing(engine->control(QStringLiteral("统计图表"), Kind::Picture), std::move(chart));
    return engine;
}

void preview(ReportEngine &engine)
{
    Printing::reportProblems(engine);
    Printing::deliver(engine, true, false);
}

} // namespace StatisticsReport
