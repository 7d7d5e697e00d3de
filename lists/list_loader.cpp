/*
 * Runs one load of the main list: the panel's columns and dates go into the request, the grid gets
 * its first page, and the status line gets a number now or from a ListCount later. The ticked
 * documents are worked out from the same request, so the caller's copy must still describe the
 * list on screen.
 */
#include "lists/list_loader.h"

#include "lists/fill_grid.h"
#include "lists/list_count.h"
#include "lists/list_queries.h"
#include "lists/order_preparation.h"
#include "records/text/date_text.h"
#include "platform/grid.h"
#include "records/row_stream.h"

#include <QLabel>
#include <QSet>

namespace ListLoader {

QString statusText(int count) { return QStringLiteral("当前共显示了 %1 条记录").arg(count); }

void load(ListRequest &list, const Panel &panel, Connection &connection, Grid *grid, QLabel *status, ListCount *count,
          OrderPreparation *order)
{
    if (hasDateRange(list.mode)) {
        list.rangeStart = DateText::boundText(DateText::fromText(panel.startDateText));
        list.rangeEnd = DateText::boundText(DateText::fromText(panel.endDateText));
    }
    list.sortColumn = panel.sortColumn;
    list.keywordColumn = panel.keywordColumn;
    list.dateColumn = panel.dateColumn;
    const bool preparing =
        order && ListQueries::namesAreOffered(list) && RowStream::listWaitsForKeys(&connection, list);
    // The register-number order goes into a copy, so `list` keeps the order asked for, ready for
    // the load that follows once the keys are computed.
    ListRequest shown = list;
    if (preparing) {
        shown.sortColumn = QStringLiteral("登记号");
        order->start(list.sortColumn);
    }
    const int rows = FillGridByPages(grid, connection, shown, true, count != nullptr);
    if (rows < 0) {
        // A negative result means the rows are not counted yet. While an order is being prepared,
        // its progress text keeps the status line.
        count->start(shown, !preparing);
        return;
    }
    if (count)
        count->drop();
    if (!preparing)
        status->setText(statusText(rows));
}

QStringList tickedDocuments(const GridModel &grid, Connection &connection, const ListRequest &list)
{
    const GridModel::Ticks ticks = grid.ticks();
    // Without everyRow the exceptions are the ticked rows; with it they are the unticked ones, so
    // 500 rows with 2 exceptions give 498 documents.
    if (!ticks.everyRow)
        return ticks.exceptions;
    // Every row ticked but a few: the list read whole gives them all, in order, without
    // the grid reading its pages.
    const QSet<QString> unticked(ticks.exceptions.begin(), ticks.exceptions.end());
    QStringList ticked;
    RowStream rows(&connection);
    if (!ListQueries::namesAreOffered(list) || !rows.openList(list))
        return ticked;
    const int keyType = rows.fieldType(0);
    for (; !rows.atEnd(); rows.moveNext()) {
        const QString key = cellTextOf(keyType, rows.value(0));
        if (!unticked.contains(key))
            ticked << key;
    }
    return ticked;
}


} // namespace ListLoader
