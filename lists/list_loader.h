#pragma once
// Loading a view of the main list.
#include <QString>
#include <QStringList>

class Connection;
class Grid;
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
// writes the status line and fills the grid with the tick column.
void load(int view, const Panel &panel, Connection &connection, Grid *grid, QLabel *status);

QString statusText(int count);

// The documents ticked in the list `grid` shows, by 登记号, in the list's order; a list
// ticked all through is read through its `statement` on `connection`.
QStringList tickedDocuments(const GridModel &grid, Connection &connection, const QString &statement);

} // namespace ListLoader
