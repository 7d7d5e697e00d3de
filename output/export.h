#pragma once
// The two export routines the export commands call, and the rules for the cells they
// write. Both write top to bottom in a single pass; rows past the last one a worksheet
// holds go on on a further worksheet under the same title rows.
#include <QString>
#include <QVariant>

class RowStream;
class TextRows;
class XlsxSheet;
class ExportProgress;

// Grid export of a list as its grid shows it (`rows` gives the grid's columns, read top
// to bottom): worksheet row 1 stays empty, the grid's title row goes to row 2 and grid
// row 1 to row 3; every cell has the general format; the column titled "选择" keeps its
// place but none of its cells (its title included) gets a value.
void ExportGrid(TextRows &rows, XlsxSheet &sheet, ExportProgress &progress);

// Table export of the rows of `records` (`recordCount` sizes the row bar): the column
// names in row 1, the first record in row 2, each cell's format and value by the
// column's type code.
void ExportRecordset(RowStream &records, int recordCount, XlsxSheet &sheet, ExportProgress &progress);

namespace ExportCells {

// Whether a text typed into a general cell is stored as a number, as spreadsheet
// programs read it: plain decimal notation, an optional sign and exponent. A number
// with more than 15 significant digits stays text, since a number cell would lose
// its last digits.
bool readsAsNumber(QStringView text, double *value);
// Writes `text` as typed into a general cell: a number when it reads as one, else
// text; nothing for the empty text.
void typeIntoGeneral(XlsxSheet &sheet, int row, int column, const QString &text);
// The date text of a stored date, empty for an empty date (one whose text begins
// with "1899" or "100").
QString dateText(const QVariant &stored);
// Booleans as "真" and "假".
QString booleanText(const QVariant &value);

} // namespace ExportCells
