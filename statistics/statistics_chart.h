#pragma once
// The chart of a statistics table: one horizontal bar per row, in the table's order
// from the top (by reader, two: hand-overs and those still out), so long names have
// room beside their bars. A table without counts gives a chart that says so. Texts
// are set in pixel sizes, so the chart drawn on a printer or into a PDF keeps its
// proportions at any resolution.
#include "tables/statistics.h"

#include <QRectF>
#include <QString>

class QChart;
class QPainter;

namespace StatisticsChart {

// A new chart (the caller owns it, or a chart view takes it).
QChart *build(const Statistics::Table &table, const QString &title);

// Draws the chart into `target` on `painter` as vector graphics.
void paint(const Statistics::Table &table, const QString &title, QPainter &painter, const QRectF &target);

// What the chart says when there is nothing to count.
QString emptyText(const Statistics::Table &table);

} // namespace StatisticsChart
