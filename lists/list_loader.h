#pragma once
// Loading a view of the main list.
#include "records/list_request.h"

#include <QString>
#include <QStringList>

class Connection;
class Grid;
class ListCount;
class OrderPreparation;
class GridModel;
class QLabel;

namespace ListLoader {

// What a load reads from the search panel at the moment it runs.
struct Panel {
    QString sortColumn;
    QString keywordColumn;
    QString dateColumn;
    QString startDateText;
    QString endDateText;
};

// Loads the view `list.view` with the search mode, direction and keyword `list` holds:
// takes the columns and, with a range, the date bounds
// from the panel into `list` (the list shown, which the caller keeps), reads the list on
// `connection` (what it opens it closes), writes the status line and fills the grid
// with the tick column. A list that names a column the panel does not offer is empty. With `count`, a
// list longer than its first page is shown at once and counted there, apart from the
// first screen; without, it is counted before the load returns. With `order`, a list
// whose order waits for many order keys shows in the order of its register numbers
// while `order` computes them (it tells when to load again); the current list query
// is the list's own all the same, so what is printed or exported is in its order.
void load(ListRequest &list, const Panel &panel, Connection &connection, Grid *grid, QLabel *status,
          ListCount *count = nullptr, OrderPreparation *order = nullptr);

QString statusText(int count);

// The documents ticked in the list `grid` shows, by 登记号, in the list's order; a list
// ticked all through is read again as the list of `list` on `connection`.
QStringList tickedDocuments(const GridModel &grid, Connection &connection, const ListRequest &list);

} // namespace ListLoader
