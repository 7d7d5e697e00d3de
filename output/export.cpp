/*
 * Writes rows to a worksheet in two ways. ExportGrid takes cells as the texts shown on screen,
 * while ExportRecordset walks a stream of stored values and picks one writer per column from the
 * field type. Numbers meet in typeIntoGeneral on both ways: it lets readsAsNumber decide whether a
 * text becomes a number cell or stays text. Progress is reported in the same order by both: start,
 * columns and rows, finish.
 */
#include "output/export.h"

#include "lists/text_rows.h"
#include "output/export_progress.h"
#include "output/xlsx_sheet.h"
#include "records/ado_types.h"
#include "records/text/date_text.h"
#include "records/row_stream.h"

#include <QVector>
#include <cmath>

namespace ExportCells {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Counts the digits of a run, and the significant ones: from the first digit other
// than 0 to the last digit other than 0, over both runs of the mantissa.
struct DigitCount {
    // Positions run on across the decimal point. In "0.00120" the 1 is at 3 and the 2 at 4, which
    // makes two significant digits; "1200" has two as well.
    int digits = 0;
    int firstNonZero = -1;
    int lastNonZero = -1;
    void add(QChar c)
    {
        if (c != u'0') {
            if (firstNonZero < 0)
                firstNonZero = digits;
            lastNonZero = digits;
        }
        ++digits;
    }
    // A mantissa of zeros alone has none, so "0" and "000" pass the limit.
    int significant() const { return firstNonZero < 0 ? 0 : lastNonZero - firstNonZero + 1; }
};

// A double holds any decimal number of up to 15 significant digits faithfully. Longer ones, such
// as a 16-digit number ending in 6, stay text and so keep their last digits.
constexpr int kMostSignificantDigits = 15;

} // namespace

// Accepts an optional sign, digits with at most one point, and an optional exponent, with nothing
// before or after: "007" gives 7 and "1e5" gives 100000, but "1,000" and " 5" stay text. `value`
// is written only on success.
bool readsAsNumber(QStringView t, double *value)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    DigitCount mantissa;
    for (; i < n && isDigit(t[i]); ++i)
        mantissa.add(t[i]);
    if (i < n && t[i] == u'.')
        for (++i; i < n && isDigit(t[i]); ++i)
            mantissa.add(t[i]);
    if (mantissa.digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype exponentStart = i;
        for (; i < n && isDigit(t[i]); ++i) {
        }
        // An exponent mark needs digits after it, so "1e" and "1e+" are text.
        if (i == exponentStart)
            return false;
    }
    if (i != n || mantissa.significant() > kMostSignificantDigits)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "1e999" has the right shape but is too large for a double, so it is refused here.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

void typeIntoGeneral(XlsxSheet &sheet, int row, int column, const QString &text)
{
    double v = 0;
    // Tested first because readsAsNumber refuses an empty text, which would then be written as a
    // text cell instead of a blank one.
    if (text.isEmpty())
        sheet.blank(row, column, XlsxSheet::Format::General);
    else if (readsAsNumber(text, &v))
        sheet.number(row, column, v, XlsxSheet::Format::General);
    else
        sheet.text(row, column, text, XlsxSheet::Format::General);
}

QString dateText(const QVariant &stored)
{
    const QString storedText = stored.isNull() ? QString() : stored.toString();
    // Every date from 1900 on: its text, which never begins with "1899" or "100".
    const QString shown = DateText::displayFromStorage(storedText);
    if (!shown.isEmpty())
        return shown;
    // Reached only when the display form came out empty. A text with one of the two beginnings
    // below is dropped, and dateCell then leaves the cell blank.
    const QString text = DateText::toText(DateText::fromStorage(storedText));
    return text.startsWith(QLatin1String("1899")) || text.startsWith(QLatin1String("100")) ? QString() : text;
}

QString booleanText(const QVariant &value)
{
    bool truth = false;
    // Stored text counts as true only for 真 or "true" in any case, so the text "1" gives 假. Other
    // values are true when not zero, so -1 gives 真.
    if (value.typeId() == QMetaType::QString)
        truth = value.toString() == QStringLiteral("真") || value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    else
        truth = value.toDouble() != 0;
    return truth ? QStringLiteral("真") : QStringLiteral("假");
}

} // namespace ExportCells

void ExportGrid(TextRows &rows, XlsxSheet &sheet, ExportProgress &progress)
{
    const QStringList titles = rows.fieldNames();
    const int columns = titles.size();
    // Three rows make a count of 4: the titles go to sheet row 1, the data to rows 2 to 4, and row
    // 0 stays empty.
    const int count = rows.rowCount() + 1; // the title row counts
    sheet.setTitleRows(2); // a further worksheet starts as the first: an empty row, the titles
    progress.start(columns, count);
    QVector<bool> tickColumn(columns);
    // The tick column is blanked in the title row too, but keeps its place, so the columns after
    // it do not shift.
    for (int j = 0; j < columns; ++j)
        tickColumn[j] = titles[j] == QStringLiteral("选择");
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (tickColumn[j])
                sheet.blank(i + 1, j, XlsxSheet::Format::General);
            else
                ExportCells::typeIntoGeneral(sheet, i + 1, j, i == 0 ? titles[j] : rows.cell(i - 1, j));
            progress.column(j + 1);
        }
        progress.row(i + 1);
    }
    progress.finish();
}

namespace {

using CellWriter = void (*)(XlsxSheet &, int row, int column, const QVariant &);

void textCell(XlsxSheet &s, int r, int c, const QVariant &v)
{
    // The Text format bypasses readsAsNumber, so "00123" keeps its zeros.
    s.text(r, c, v.isNull() ? QString() : v.toString(), XlsxSheet::Format::Text);
}

// Numbers reach the sheet as their text with up to 13 significant digits, typed into
// a general cell; a value stored as text goes the same way.
void realCell(XlsxSheet &s, int r, int c, const QVariant &v)
{
    // Thirteen digits drop the noise of binary fractions: 0.30000000000000004 is written as 0.3.
    // They also stay below the limit of readsAsNumber.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        ExportCells::typeIntoGeneral(s, r, c, QString::number(v.toDouble(), 'g', 13));
    else
        ExportCells::typeIntoGeneral(s, r, c, v.toString());
}

void integerCell(XlsxSheet &s, int r, int c, const QVariant &v)
{
    // Whole numbers do not pass through a double here, so one with more than 15 significant digits
    // ends up as exact text. A double is rounded first, halves away from zero: 2.5 becomes 3.
    if (v.typeId() == QMetaType::LongLong)
        ExportCells::typeIntoGeneral(s, r, c, QString::number(v.toLongLong()));
    else if (v.typeId() == QMetaType::Double)
        ExportCells::typeIntoGeneral(s, r, c, QString::number(std::llround(v.toDouble())));
    else
        ExportCells::typeIntoGeneral(s, r, c, v.toString());
}

void booleanCell(XlsxSheet &s, int r, int c, const QVariant &v)
{
    // A missing value stays distinct from false; booleanText alone would give 假 for it.
    if (v.isNull())
        s.blank(r, c, XlsxSheet::Format::General);
    else
        s.text(r, c, ExportCells::booleanText(v), XlsxSheet::Format::General);
}

void dateCell(XlsxSheet &s, int r, int c, const QVariant &v)
{
    const QString text = ExportCells::dateText(v);
    if (text.isEmpty())
        s.blank(r, c, XlsxSheet::Format::General);
    else
        s.text(r, c, text, XlsxSheet::Format::General);
}

// The column still has its heading and its place, with nothing written below.
void noCell(XlsxSheet &, int, int, const QVariant &) {}

CellWriter writerFor(int type)
{
    switch (type) {
    case 202: case 200: case 8: case 130: case 201: case 203: // the text kinds
        return textCell;
    case 131: case 5: case 6: // numeric, double, currency
        return realCell;
    case 3: case 2: case 20: // long, short and big integers
        return integerCell;
    case 11:
        return booleanCell;
    case 7:
        return dateCell;
    default: // other kinds are left out
        return noCell;
    }
}

} // namespace

// Starts at the row the stream stands on and runs it to its end. `recordCount` serves the progress
// display only.
void ExportRecordset(RowStream &records, int recordCount, XlsxSheet &sheet, ExportProgress &progress)
{
    const int fields = records.fieldCount();
    sheet.setTitleRows(1); // a further worksheet starts with the column names too
    progress.start(fields, recordCount);
    QVector<CellWriter> writers(fields);
    for (int k = 0; k < fields; ++k) {
        // Names take row 0, so data starts at row 1, one row higher than in ExportGrid.
        sheet.text(0, k, records.fieldName(k), XlsxSheet::Format::None);
        writers[k] = writerFor(records.fieldType(k));
    }
    // Every row the statement gives is written, even if the count said fewer.
    for (int r = 1; !records.atEnd(); ++r, records.moveNext()) {
        for (int k = 0; k < fields; ++k) {
            writers[k](sheet, r, k, records.value(k));
            progress.column(k + 1);
        }
        progress.row(r);
    }
    progress.finish();
}
