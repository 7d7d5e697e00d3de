#pragma once
// Reading worksheet 1 of a workbook (.xls or .xlsx) cell by cell as text, one row at a
// time: a sheet is never held in memory as a whole.
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace Spreadsheet {

// Why a workbook could not be read.
enum class Problem { None, Missing, NotWorkbook, Protected, Damaged, TooLarge };

// The message the user sees for a problem.
QString messageFor(Problem problem);

// The smallest rectangle holding every cell of worksheet 1 that has a value, rows and
// columns counted from 1. An empty sheet has lastRow 0.
struct UsedRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    bool isEmpty() const { return lastRow == 0; }
};

struct Cell {
    int column = 0; // from 1
    QString text;
};
// The cells of one row that have a value, in column order.
using Row = QVector<Cell>;
// Called for each row that has cells; returning false stops the reading.
using RowVisitor = std::function<bool(int row, const Row &cells)>;

// Guards against archives that inflate far beyond any real workbook.
struct Limits {
    qint64 maxPartBytes = qint64(1) << 30;   // what one part of an .xlsx may inflate to
    qint64 ratioCheckedFrom = qint64(64) << 20; // parts larger than this...
    int maxRatio = 100;                        // ...may inflate at most this many times
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual UsedRange usedRange() const = 0;
    // Visits the rows firstRow..lastRow that hold cells, in order. False when the
    // workbook turned out unreadable on the way (problem() says why).
    virtual bool readRows(int firstRow, int lastRow, const RowVisitor &visit) = 0;
    virtual Problem problem() const = 0;
};

struct Opened {
    std::unique_ptr<Workbook> workbook;
    Problem problem = Problem::None;
};

// Opens the workbook at `path`, recognised by its content rather than its name, and
// finds the used range of its first worksheet.
Opened open(const QString &path, const Limits &limits = {});

} // namespace Spreadsheet
