/*
 * Reads an .xls through a child process, and holds the child's side of the exchange too. The
 * parent passes the path, reads a status byte and, on success, four range numbers; each readRows
 * then sends one line and takes row messages up to an end byte. Both sides must keep the same
 * field order, because nothing in the stream names a field.
 */
#include "importer/xls_apart.h"

#include "importer/xls_workbook.h"
#include "records/isolation/child_process.h"
#include "records/isolation/wire.h"

#include <QTextStream>

using Spreadsheet::Problem;
using Isolation::ChildProcess;

namespace {

const QString kProgram = QStringLiteral("velmora-xls-reader");
constexpr quint8 kRow = 'R', kEnd = 'E';
// freexl holds the whole workbook in memory: an .xls holds at most 65,536 rows of 256
// columns, far less than this.
constexpr qint64 kChildMemory = qint64(3) << 30;
constexpr int kChildSeconds = 3600;
// Ceilings on the child's numbers, 1,048,576 rows and 16,384 columns, so that the casts to int and
// the resize of a row stay bounded.
constexpr qint64 kMostRows = 1 << 20, kMostColumns = 1 << 14;

} // namespace

XlsApartWorkbook::XlsApartWorkbook() = default;

XlsApartWorkbook::~XlsApartWorkbook()
{
    if (child_)
        child_->finish(); // the child ends at the end of its input
}

Spreadsheet::Opened XlsApartWorkbook::open(const QString &path)
{
    std::unique_ptr<XlsApartWorkbook> book(new XlsApartWorkbook);
    book->child_ = std::make_unique<ChildProcess>();
    if (!book->child_->start(kProgram, {path}))
        return {nullptr, Problem::Damaged};
    Wire::In in(*book->child_);
    quint8 code = 0;
    qint64 r[4] = {};
    if (!in.byte(&code) || code > quint8(Problem::TooLarge))
        return {nullptr, Problem::Damaged};
    if (Problem(code) != Problem::None) {
        book->child_->finish();
        return {nullptr, Problem(code)};
    }
    // In the order serveXlsRequests writes them: first row, last row, first column, last column;
    // zeros pass.
    for (qint64 &v : r)
        if (!in.number(&v) || v < 0 || v > kMostRows)
            return {nullptr, Problem::Damaged};
    if (r[2] > kMostColumns || r[3] > kMostColumns)
        return {nullptr, Problem::Damaged};
    book->range_ = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
    return {std::move(book), Problem::None};
}

bool XlsApartWorkbook::fail()
{
    problem_ = Problem::Damaged;
    // After a bad reply the place in the stream is unknown, so the child is dropped; later calls
    // to readRows find none and fail at once.
    child_.reset();
    return false;
}

bool XlsApartWorkbook::readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit)
{
    if (!child_ || !child_->write(QByteArray::number(firstRow) + ' ' + QByteArray::number(lastRow) + '\n'))
        return fail();
    Wire::In in(*child_);
    // Rows after the visitor stopped are read and passed over, so that the child is
    // ready for the next request.
    bool visiting = true;
    Spreadsheet::Row cells;
    for (;;) {
        quint8 kind = 0;
        if (!in.byte(&kind))
            return fail();
        if (kind == kEnd)
            return true;
        qint64 row = 0, count = 0;
        if (kind != kRow || !in.number(&row) || !in.number(&count) || row < firstRow || row > lastRow || count < 0 ||
            count > kMostColumns)
            return fail();
        cells.resize(count);
        for (Spreadsheet::Cell &cell : cells) {
            qint64 column = 0;
            if (!in.number(&column) || column < 1 || column > kMostColumns || !in.text(&cell.text))
                return fail();
            cell.column = int(column);
        }
        if (visiting)
            visiting = visit(int(row), cells);
    }
}

int serveXlsRequests(const QString &path)
{
    // Set before the workbook is opened, so that parsing runs under the limits.
    Isolation::limitThisChild(kChildMemory, kChildSeconds);
    Wire::Out out;
    const Spreadsheet::Opened opened = XlsWorkbook::open(path);
    out.byte(quint8(opened.problem));
    // The status byte goes alone, as open() reads no range after a code other than None. The exit
    // code is 0 because the failure was reported.
    if (!opened.workbook)
        return out.flush() ? 0 : 1;
    const Spreadsheet::UsedRange r = opened.workbook->usedRange();
    for (int v : {r.firstRow, r.lastRow, r.firstColumn, r.lastColumn})
        out.number(v);
    // The parent waits for the range before it asks for rows, so these bytes must not stay in the
    // buffer.
    if (!out.flush())
        return 1;
    QTextStream requests(stdin);
    QString line;
    while (requests.readLineInto(&line)) {
        const QStringList bounds = line.split(QLatin1Char(' '));
        bool firstOk = false, lastOk = false;
        const int first = bounds.value(0).toInt(&firstOk), last = bounds.value(1).toInt(&lastOk);
        if (!firstOk || !lastOk)
            return 2;
        opened.workbook->readRows(first, last, [&out](int row, const Spreadsheet::Row &cells) {
            out.byte(kRow);
            out.number(row);
            out.number(cells.size());
            for (const Spreadsheet::Cell &c : cells) {
                out.number(c.column);
                out.text(c.text);
            }
            return out.flushIfFull();
        });
        // Sent even when no row matched: with data in rows 1 to 5, a request "8 9" gets this byte
        // alone, and the parent's loop ends on it.
        out.byte(kEnd);
        if (!out.flush())
            return 1;
    }
    return 0;
}
