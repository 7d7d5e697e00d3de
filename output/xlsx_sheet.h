#pragma once
// A workbook of one worksheet, written row by row through libxlsxwriter in its
// constant-memory mode: a finished row goes to a temporary file at once, so the
// memory used does not grow with the number of rows. Rows must be written top to
// bottom, each row's cells left to right.
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxSheet {
public:
    // The number formats a cell can have: none at all (column names of a table
    // export), the general format (built-in format 0) or text "@" (built-in 49).
    enum class Format { None, General, Text };

    // The most characters (UTF-16 units) a cell can hold.
    static constexpr int kMaxCellText = 32767;

    XlsxSheet() = default;
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    // Starts a workbook that close() writes to `path`. False when the library refused.
    bool open(const QString &path);
    // Writes the file; false when it could not be written completely.
    bool close();

    // Row and column from 0. Texts longer than a cell holds are cut and counted;
    // characters the file format cannot carry are dropped.
    void text(int row, int column, const QString &value, Format format);
    void number(int row, int column, double value, Format format);
    // A cell with a format and no value (it still belongs to the sheet).
    void blank(int row, int column, Format format);

    int cutCells() const { return cutCells_; }

    // What a cell can hold of `value`: control characters other than tab, line feed
    // and carriage return, lone surrogates and U+FFFE/U+FFFF dropped, then cut to
    // kMaxCellText. `cut` tells whether it was cut.
    static QString cellText(const QString &value, bool *cut);

private:
    lxw_format *formatOf(Format format) const;

    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *general_ = nullptr;
    lxw_format *text_ = nullptr;
    int cutCells_ = 0;
    bool failed_ = false;
};
