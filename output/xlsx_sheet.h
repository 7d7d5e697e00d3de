#pragma once
// A workbook written row by row through libxlsxwriter in its constant-memory mode: a
// finished row goes to a temporary file at once, so the memory used does not grow
// with the number of rows. Rows must be written top to bottom, each row's cells left
// to right. Rows are numbered as if one worksheet held them all: a row past the last
// one a worksheet holds goes on on a further worksheet, under the title rows repeated.
#include <QString>
#include <QVector>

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
    // The rows one worksheet holds.
    static constexpr int kMaxRows = 1048576;

    // `rowsPerSheet` is lowered only by tests, to see the continuation without
    // writing a million rows.
    explicit XlsxSheet(int rowsPerSheet = kMaxRows) : rowsPerSheet_(rowsPerSheet) {}
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    // Starts a workbook that close() writes to `path`. False when the library refused.
    bool open(const QString &path);
    // Writes the file; false when it could not be written completely (error() says why).
    bool close();
    // Why the workbook could not be written, in words for the user.
    QString error() const { return error_; }

    // The first `rows` rows (column names) are repeated at the top of each further
    // worksheet. Set before the first row is written.
    void setTitleRows(int rows) { titleRows_ = rows; }
    // The worksheets written so far.
    int sheetCount() const { return sheets_; }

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
    struct TitleCell {
        int row, column;
        enum { Text, Number, Blank } kind;
        QString text;
        double number;
        Format format;
    };

    lxw_format *formatOf(Format format) const;
    // The worksheet row that `row` is written to, starting the next worksheet (with
    // the title rows) when `row` is past the current one; -1 when that failed.
    int place(int row);
    void remember(const TitleCell &cell);
    void writeText(int row, int column, const QString &value, Format format);
    void noteFailure(int error);
    void checkRowFile();

    int rowsPerSheet_;
    int titleRows_ = 0;
    QVector<TitleCell> titles_;
    QVector<lxw_worksheet *> worksheets_;
    int sheets_ = 0;
    int firstRowOfSheet_ = 0; // the row number of the current worksheet's first row below its titles
    int endOfSheet_ = 0;      // the first row number past the current worksheet
    QString error_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *general_ = nullptr;
    lxw_format *text_ = nullptr;
    int cutCells_ = 0;
    bool failed_ = false;
};
