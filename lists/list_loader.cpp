#include "lists/list_loader.h"

#include "lists/fill_grid.h"
#include "lists/list_count.h"
#include "lists/list_queries.h"
#include "lists/order_preparation.h"
#include "records/text/date_text.h"
#include "platform/grid.h"
#include "records/row_stream.h"
#include "session/session.h"

#include <QLabel>
#include <QSet>

namespace ListLoader {

QString statusText(int count) { return QStringLiteral("当前共显示了 %1 条记录").arg(count); }

void load(int view, const Panel &panel, Connection &connection, Grid *grid, QLabel *status, ListCount *count,
          OrderPreparation *order)
{
    Session &s = session();
    if (hasDateRange(s.SearchMode)) {
        s.RangeStart = DateText::boundText(DateText::fromText(panel.startDateText));
        s.RangeEnd = DateText::boundText(DateText::fromText(panel.endDateText));
    }
    ListQueries::Inputs in;
    in.view = view;
    in.mode = s.SearchMode;
    in.sortColumn = panel.sortColumn;
    in.direction = s.SortDirection;
    in.keywordColumn = panel.keywordColumn;
    in.keyword = s.SearchKeyword;
    in.dateColumn = panel.dateColumn;
    in.rangeStart = s.RangeStart;
    in.rangeEnd = s.RangeEnd;
    // A column name the panel does not offer never reaches the engine: the list is
    // then empty, as for any query the engine refuses.
    const bool offered = ListQueries::namesAreOffered(in);
    const QString query = offered ? ListQueries::text(in) : QString();
    s.CurrentListQuery = query;
    const bool preparing = order && offered && RowStream::orderWaitsForKeys(&connection, query);
    QString shown = query;
    if (preparing) {
        ListQueries::Inputs byNumber = in;
        byNumber.sortColumn = QStringLiteral("登记号");
        shown = ListQueries::text(byNumber);
        order->start(in.sortColumn);
    }
    const int rows = FillGridByPages(grid, connection, shown, true, count != nullptr);
    if (rows < 0) {
        count->start(shown, !preparing);
        return;
    }
    if (preparing) {
        if (count)
            count->drop();
        return;
    }
    if (count)
        count->drop();
    status->setText(statusText(rows));
}

QStringList tickedDocuments(const GridModel &grid, Connection &connection, const QString &statement)
{
    const GridModel::Ticks ticks = grid.ticks();
    if (!ticks.everyRow)
        return ticks.exceptions;
    // Every row ticked but a few: the list's own statement gives them all, in order,
    // without the grid reading its pages.
    const QSet<QString> unticked(ticks.exceptions.begin(), ticks.exceptions.end());
    QStringList ticked;
    RowStream rows(&connection);
    if (!rows.open(statement))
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
