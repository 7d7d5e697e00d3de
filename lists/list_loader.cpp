#include "lists/list_loader.h"

#include "lists/fill_grid.h"
#include "lists/list_queries.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "session/session.h"

#include <QLabel>

namespace ListLoader {

QString statusText(int count) { return QStringLiteral("当前共显示了 %1 条记录").arg(count); }

void load(int view, const Panel &panel, Connection &connection, Grid *grid, QLabel *status)
{
    Session &s = session();
    s.CurrentDocument.clear();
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
    Recordset records;
    records.bind(&connection);
    records.open(query);
    s.CurrentListQuery = query;
    status->setText(statusText(records.recordCount()));
    FillGrid(grid, records, true);
    records.close();
}


} // namespace ListLoader
