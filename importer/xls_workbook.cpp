#include "importer/xls_workbook.h"

#include "importer/cell_text.h"
#include "importer/xls_check.h"

#include <QFile>
#include <climits>
#include <freexl.h>

using Spreadsheet::Problem;

Spreadsheet::Opened XlsWorkbook::open(const QString &path)
{
    // freexl trusts the file's lengths and reads past its buffers when they lie.
    const Problem checked = XlsCheck::check(path);
    if (checked != Problem::None)
        return {nullptr, checked};
    std::unique_ptr<XlsWorkbook> book(new XlsWorkbook);
    const int rc = freexl_open(QFile::encodeName(path).constData(), &book->handle_);
    if (rc != FREEXL_OK) {
        // No workbook stream in the container: some other kind of document.
        const bool foreign = rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND || rc == FREEXL_INVALID_CFBF_HEADER;
        return {nullptr, foreign ? Problem::NotWorkbook : Problem::Damaged};
    }
    // freexl gives no handle, without an error, for a record it cannot parse (an
    // encrypted workbook, the other such case, was refused by the check above).
    if (!book->handle_)
        return {nullptr, Problem::Damaged};
    unsigned info = 0;
    if (freexl_get_info(book->handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return {nullptr, Problem::Protected};
    if (freexl_get_info(book->handle_, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0 ||
        freexl_select_active_worksheet(book->handle_, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(book->handle_, &book->rows_, &book->columns_) != FREEXL_OK)
        return {nullptr, Problem::Damaged};
    book->findUsedRange();
    return {std::move(book), Problem::None};
}

XlsWorkbook::~XlsWorkbook()
{
    if (handle_)
        freexl_close(handle_);
}

void XlsWorkbook::findUsedRange()
{
    Spreadsheet::UsedRange r;
    r.firstRow = r.firstColumn = INT_MAX;
    QString text;
    for (unsigned row = 0; row < rows_; ++row)
        for (unsigned short col = 0; col < columns_; ++col)
            if (cellText(int(row), col, &text)) {
                r.firstRow = qMin(r.firstRow, int(row) + 1);
                r.lastRow = int(row) + 1;
                r.firstColumn = qMin(r.firstColumn, int(col) + 1);
                r.lastColumn = qMax(r.lastColumn, int(col) + 1);
            }
    range_ = r.lastRow ? r : Spreadsheet::UsedRange{};
}

namespace {

// freexl gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
QString dateText(const char *value)
{
    const QString v = QString::fromUtf8(value);
    const QString d = CellText::isoDate(v);
    return d.isEmpty() ? v : d;
}

} // namespace

// The text of the cell at 0-based row and column; false when it holds no value.
bool XlsWorkbook::cellText(int row, int column, QString *text) const
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle_, unsigned(row), static_cast<unsigned short>(column), &v) != FREEXL_OK)
        return false;
    switch (v.type) {
    case FREEXL_CELL_INT:
        *text = QString::number(v.value.int_value);
        return true;
    case FREEXL_CELL_DOUBLE:
        *text = CellText::number(v.value.double_value);
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        *text = QString::fromUtf8(v.value.text_value);
        return true;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        *text = dateText(v.value.text_value);
        return true;
    default:
        return false;
    }
}

bool XlsWorkbook::readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit)
{
    Spreadsheet::Row cells;
    QString text;
    const int last = qMin(lastRow, range_.lastRow);
    for (int row = qMax(firstRow, range_.firstRow); row <= last; ++row) {
        cells.clear();
        for (int col = range_.firstColumn; col <= range_.lastColumn; ++col)
            if (cellText(row - 1, col - 1, &text))
                cells.append({col, text});
        if (!cells.isEmpty() && !visit(row, cells))
            return true;
    }
    return true;
}
