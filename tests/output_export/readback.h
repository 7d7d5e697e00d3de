#pragma once
// Reading exported workbooks back with programs we did not write: xlsx2csv for what a
// spreadsheet shows, a short standard-library script for each cell's kind and number
// format, and LibreOffice where the machine has it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Readback {

struct Cell {
    QString kind;   // n number, s text, - no value
    int format = 0; // number format id: 0 general, 49 text "@"
    QString value;
};

// The rows of a worksheet (the first unless told) as xlsx2csv prints them; empty on
// failure or when there is no such worksheet.
QList<QStringList> csvRows(const QString &xlsx, int sheet = 1);
// The names of the workbook's worksheets, in order.
QStringList sheetNames(const QString &xlsx);
// Every written cell by its A1 address.
QHash<QString, Cell> cells(const QString &xlsx);
// The rows as LibreOffice converts the workbook to CSV; empty when LibreOffice is
// not installed (see hasLibreOffice()).
bool hasLibreOffice();
QList<QStringList> libreOfficeRows(const QString &xlsx);

QList<QStringList> parseCsv(const QString &text);

} // namespace Readback
