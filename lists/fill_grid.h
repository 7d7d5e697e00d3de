#pragma once
// Fills any grid of the program from an open recordset: the title row, the row
// numbers under "序号", one cell per field by the field's type, the optional tick
// column "选择", and the column widths.
#include "records/list_request.h"

#include <QString>
#include <QVariant>

class Connection;
class Grid;
class Recordset;
class RowStream;

void FillGrid(Grid *grid, Recordset &records, bool withTickColumn);
// The same from `statement` run on `connection`; what it opens it closes.
void FillGrid(Grid *grid, Connection &connection, const QString &statement, bool withTickColumn);
// The same for the main list of `request`, too long to hold: the grid reads its rows
// through `connection` a page at a time as it shows them. Returns the number of rows; with
// `countLater`, -1 for a list longer than its first page, whose count the caller gives
// the grid later (GridModel::rowsCounted) and which until then shows that page.
int FillGridByPages(Grid *grid, Connection &connection, const ListRequest &request, bool withTickColumn,
                    bool countLater = false);

// Widths by column title; the columns without a fixed width share what is left of
// the grid's width.
void setColumnWidths(Grid *grid);

// The text a cell shows for a value of the given ADO type (also used by the printed
// lists, so a printed list reads like the grid).
QString cellTextOf(int adoType, const QVariant &value);
// The texts of the current row of `row`, one per field of the given types.
QVector<QString> cellTextsOf(const RowStream &row, const QVector<int> &adoTypes);
