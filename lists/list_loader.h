#pragma once
// Loading a view of the main list.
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

// Loads view `view` with the session's search mode, direction and keyword: empties
// the selected document, computes the date bounds, runs the view's query on
// `connection` (what it opens it closes), keeps its text as the current list query,
// writes the status line and fills the grid with the tick column. With `count`, a
// list longer than its first page is shown at once and counted there, apart from the
// first screen; without, it is counted before the load returns. With `order`, a list
// whose order waits for many order keys shows in the order of its register numbers
// while `order` computes them (it tells when to load again); the current list query
// is the list's own all the same, so what is printed or exported is in its order.
void load(int view, const Panel &panel, Connection &connection, Grid *grid, QLabel *status, ListCount *count = nullptr,
          OrderPreparation *order = nullptr);

QString statusText(int count);

// The documents ticked in the list `grid` shows, by 登记号, in the list's order; a list
// ticked all through is read through its `statement` on `connection`.
QStringList tickedDocuments(const GridModel &grid, Connection &connection, const QString &statement);

} // namespace ListLoader
