#pragma once
// Reads every row of an opened workbook as the import does and holds the reader to
// what workbook.h promises: each row it visits lies in the used range and carries
// cells in column order inside it.
#include "importer/workbook.h"
#include "tests/fuzz/fuzz_file.h"

#include <QHash>

namespace FuzzFile {

// Where the characters read end up, so that reading them is not optimised away.
inline volatile size_t readSink;

inline void readEverything(Spreadsheet::Workbook &book)
{
    const Spreadsheet::UsedRange range = book.usedRange();
    if (range.isEmpty())
        return;
    if (range.firstRow < 1 || range.firstRow > range.lastRow || range.firstColumn < 1 ||
        range.firstColumn > range.lastColumn)
        broken("a used range that is no rectangle");
    size_t seen = 0;
    book.readRows(1, range.lastRow, [&](int row, const Spreadsheet::Row &cells) {
        if (row < range.firstRow || row > range.lastRow || cells.isEmpty())
            broken("a row outside the used range, or without cells");
        int column = 0;
        for (const Spreadsheet::Cell &c : cells) {
            if (c.column < column || c.column < range.firstColumn || c.column > range.lastColumn)
                broken("a cell out of column order or outside the used range");
            column = c.column;
            seen += qHash(c.text); // every character read, as the import reads them
        }
        return true;
    });
    readSink = seen;
}

} // namespace FuzzFile
