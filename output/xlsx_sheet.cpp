#include "output/xlsx_sheet.h"

// Cells are addressed by row and column; the library forms the A1 addresses, past
// "Z" and "AZ" too ("AA", "BH", "XFD").
#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace {

bool carried(char16_t c)
{
    // XML 1.0 carries tab, line feed, carriage return and everything from U+0020 on
    // except U+FFFE and U+FFFF; spreadsheet programs refuse a file with the others.
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// Spreadsheet programs read "_xHHHH_" in a text as the character HHHH; where a text
// holds those characters themselves, its "_" is written as "_x005F_" so they show as
// typed.
QString protectEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'_' && i + 6 < n && (text[i + 1] == u'x' || text[i + 1] == u'X') && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_')
            out += QLatin1String("_x005F_");
        else
            out += text[i];
    }
    return out;
}

} // namespace

XlsxSheet::~XlsxSheet()
{
    if (workbook_)
        close();
}

bool XlsxSheet::open(const QString &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a very large register may pass 4 GB unpacked
    workbook_ = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!workbook_)
        return false;
    errno = 0;
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    general_ = workbook_add_format(workbook_);
    format_set_num_format_index(general_, 0);
    text_ = workbook_add_format(workbook_);
    format_set_num_format_index(text_, 49);
    failed_ = sheet_ == nullptr;
    sheets_ = failed_ ? 0 : 1;
    if (sheet_)
        worksheets_.append(sheet_);
    endOfSheet_ = rowsPerSheet_;
    return !failed_;
}

bool XlsxSheet::close()
{
    if (!workbook_)
        return false;
    for (lxw_worksheet *sheet : std::as_const(worksheets_)) // rows still buffered go out now
        if (sheet->optimize_tmpfile && fflush(sheet->optimize_tmpfile) != 0)
            noteFailure(LXW_ERROR_CREATING_TMPFILE);
    errno = 0;
    const lxw_error result = workbook_close(workbook_); // also frees the workbook
    workbook_ = nullptr;
    sheet_ = nullptr;
    if (result != LXW_NO_ERROR)
        noteFailure(result);
    return result == LXW_NO_ERROR && !failed_;
}

// The system's reason where there is one (a full disk, a file too large), else the
// library's own.
void XlsxSheet::noteFailure(int error)
{
    failed_ = true;
    if (!error_.isEmpty())
        return;
    if (errno != 0)
        error_ = QString::fromLocal8Bit(std::strerror(errno));
    else
        error_ = QString::fromUtf8(lxw_strerror(lxw_error(error)));
}

int XlsxSheet::place(int row)
{
    if (!sheet_)
        return -1;
    // The first worksheet holds rows up to rowsPerSheet_; each further one its title
    // rows and then as many rows as fit under them.
    const int perSheet = qMax(1, rowsPerSheet_ - titleRows_);
    while (row >= endOfSheet_) {
        errno = 0;
        lxw_worksheet *next = workbook_add_worksheet(workbook_, nullptr);
        if (!next) {
            noteFailure(LXW_ERROR_MEMORY_MALLOC_FAILED);
            sheet_ = nullptr;
            return -1;
        }
        sheet_ = next;
        worksheets_.append(sheet_);
        ++sheets_;
        firstRowOfSheet_ = endOfSheet_;
        endOfSheet_ += perSheet;
        for (const TitleCell &c : std::as_const(titles_)) {
            if (c.kind == TitleCell::Text)
                writeText(c.row, c.column, c.text, c.format);
            else if (c.kind == TitleCell::Number)
                worksheet_write_number(sheet_, c.row, c.column, c.number, formatOf(c.format));
            else
                worksheet_write_blank(sheet_, c.row, c.column, formatOf(c.format));
        }
    }
    return sheets_ == 1 ? row : titleRows_ + row - firstRowOfSheet_;
}

// Finished rows go to a temporary file of the library's, which does not look at the
// result of its writes: a disk that fills there would leave a cut-off worksheet in a
// workbook the library calls complete. The file's error flag tells.
void XlsxSheet::checkRowFile()
{
    if (sheet_ && sheet_->optimize_tmpfile && ferror(sheet_->optimize_tmpfile) && error_.isEmpty())
        noteFailure(LXW_ERROR_CREATING_TMPFILE);
}

void XlsxSheet::remember(const TitleCell &cell)
{
    if (cell.row < titleRows_ && sheets_ == 1)
        titles_.append(cell);
}

lxw_format *XlsxSheet::formatOf(Format format) const
{
    switch (format) {
    case Format::General:
        return general_;
    case Format::Text:
        return text_;
    default:
        return nullptr;
    }
}

QString XlsxSheet::cellText(const QString &value, bool *cut)
{
    *cut = false;
    QString out;
    const qsizetype n = value.size();
    qsizetype i = 0;
    // Most texts need nothing: return them as they are, without a copy.
    for (; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        if (!carried(c) || QChar::isSurrogate(c))
            break;
    }
    if (i == n && n <= kMaxCellText)
        return value;
    i = qMin(i, qsizetype(kMaxCellText));
    out.reserve(i);
    out.append(QStringView(value).left(i));
    for (; i < n && out.size() < kMaxCellText; ++i) {
        const char16_t c = value.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
            if (out.size() + 2 > kMaxCellText)
                break; // a pair is never split
            out.append(value.at(i));
            out.append(value.at(++i));
        } else if (carried(c) && !QChar::isSurrogate(c)) {
            out.append(value.at(i));
        }
    }
    *cut = i < n;
    // What remains beyond the limit may be only characters that are dropped anyway.
    if (*cut) {
        bool anyKept = false;
        for (qsizetype k = i; k < n && !anyKept; ++k) {
            const char16_t c = value.at(k).unicode();
            anyKept = (carried(c) && !QChar::isSurrogate(c)) ||
                      (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(value.at(k + 1).unicode()));
        }
        *cut = anyKept;
    }
    return out;
}

void XlsxSheet::text(int row, int column, const QString &value, Format format)
{
    const int at = place(row);
    if (at < 0)
        return;
    remember({row, column, TitleCell::Text, value, 0, format});
    writeText(at, column, value, format);
}

void XlsxSheet::writeText(int row, int column, const QString &value, Format format)
{
    bool cut = false;
    QString kept = cellText(value, &cut);
    QString stored = protectEscapes(kept);
    // The written form must fit the limit too; what it shows is then shorter.
    while (stored.size() > kMaxCellText) {
        cut = true;
        kept.chop(stored.size() - kMaxCellText);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        stored = protectEscapes(kept);
    }
    if (cut && sheets_ == 1) // a title repeated on a further worksheet is counted once
        ++cutCells_;
    const QByteArray utf8 = stored.toUtf8();
    lxw_error result = LXW_NO_ERROR;
    if (utf8.isEmpty()) {
        // The general format is the workbook's default style; the cell is still
        // written, so an empty column keeps its place in the sheet.
        if (format != Format::None)
            result = worksheet_write_blank(sheet_, row, column, formatOf(format));
    } else {
        result = worksheet_write_string(sheet_, row, column, utf8.constData(), formatOf(format));
    }
    if (result != LXW_NO_ERROR)
        noteFailure(result);
    checkRowFile();
}

void XlsxSheet::number(int row, int column, double value, Format format)
{
    const int at = place(row);
    if (at < 0)
        return;
    remember({row, column, TitleCell::Number, {}, value, format});
    if (const lxw_error result = worksheet_write_number(sheet_, at, column, value, formatOf(format)); result != LXW_NO_ERROR)
        noteFailure(result);
    checkRowFile();
}

void XlsxSheet::blank(int row, int column, Format format)
{
    if (format == Format::None)
        return;
    const int at = place(row);
    if (at < 0)
        return;
    remember({row, column, TitleCell::Blank, {}, 0, format});
    // The general format is the workbook's default style; the cell is still written,
    // so an empty column keeps its place in the sheet.
    if (const lxw_error result = worksheet_write_blank(sheet_, at, column, formatOf(format)); result != LXW_NO_ERROR)
        noteFailure(result);
    checkRowFile();
}
