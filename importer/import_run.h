#pragma once
// Copies the rows of worksheet 1 below the column-name row into a table, all of them
// or none.
#include "importer/workbook.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;

namespace ImportRun {

struct Job {
    QString table;
    QStringList columnNames; // one per column of the used range, from its first column
    int firstColumn = 1;
    int headerRow = 1;
    int lastRow = 1;        // the last row of the used range
    QSet<QString> names;    // the names that take part (ImportChecks::matchedNames)
};

struct Result {
    bool stored = false; // true only once every row is committed
    int rows = 0;        // rows stored
    QString message;     // what the user is told
};

// Called after each worksheet row with the number of rows done so far; returning false
// stops the import, which then stores nothing.
using Progress = std::function<bool(int done)>;

// The success message.
QString successText();
// What the user is told when the import was stopped.
QString stoppedText();

// Appends one record per worksheet row from headerRow + 1 to lastRow in one
// transaction. Each non-empty cell of a taking-part column (blanks removed) is
// converted to its field's type by the records layer; a value that does not fit, a row
// the database refuses or a sheet that cannot be read rolls everything back and is
// reported with the worksheet row.
Result run(Spreadsheet::Workbook &workbook, Connection &connection, const Job &job, const Progress &progress);

// The text with every half-width and full-width blank removed.
QString withoutBlanks(const QString &text);

} // namespace ImportRun
