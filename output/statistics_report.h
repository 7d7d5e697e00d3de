#pragma once
// The printed forms of the overdue list and of the statistics: the rows as the window's
// grid shows them, a heading, and for the statistics the chart, drawn by the caller
// into the template's picture control (vector graphics, so the PDF stays sharp).
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class GridModel;
class QPainter;
class ReportEngine;

namespace StatisticsReport {

// The grid's rows, in report/overdue.grf, under `heading`.
std::shared_ptr<ReportEngine> overdueList(const GridModel &grid, const QString &heading);

// The table, the averages and the chart, in report/statistics.grf.
std::shared_ptr<ReportEngine> statistics(const GridModel &grid, const QString &heading, const QString &averages,
                                         std::function<void(QPainter &, const QRectF &)> chart);

// Shows the modal preview (print, save as PDF), after telling what could not be loaded.
void preview(ReportEngine &engine);

} // namespace StatisticsReport
