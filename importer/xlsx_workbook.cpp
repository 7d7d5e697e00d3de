#include "importer/xlsx_workbook.h"

#include "importer/cell_text.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <climits>

using Spreadsheet::Problem;

namespace {

// The largest sheet a workbook can hold: A1:XFD1048576.
constexpr int kMaxColumn = 16384;
constexpr int kMaxRow = 1048576;

// "BR12" -> column 70, row 12; either is 0 when absent. False when the reference lies
// outside the largest sheet: the workbook is then damaged (or crafted), and its
// numbers are not read on, so they cannot overflow.
bool parseReference(QStringView ref, int *column, int *row)
{
    int c = 0, r = 0, i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxColumn || c < 1)
            return false;
    }
    for (; i < ref.size() && ref[i].isDigit(); ++i) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kMaxRow)
            return false;
    }
    *column = c;
    *row = r;
    return true;
}

// What one <c> element holds while it is being read.
struct RawCell {
    int column = 0;
    int style = -1;
    QString type;
    QString value;
    QString inlineText;
    bool hasValue = false;
};

} // namespace

Spreadsheet::Opened XlsxWorkbook::open(const QString &path, const Spreadsheet::Limits &limits)
{
    std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook(limits));
    const Problem p = book->load(path);
    if (p != Problem::None)
        return {nullptr, p};
    return {std::move(book), Problem::None};
}

Problem XlsxWorkbook::load(const QString &path)
{
    if (!archive_.open(path))
        return archive_.problem();
    if (const Problem p = Xlsx::readLayout(archive_, limits_, &layout_); p != Problem::None)
        return p;
    if (!layout_.sharedStrings.isEmpty() && archive_.contains(layout_.sharedStrings))
        if (const Problem p = strings_.read(archive_, layout_.sharedStrings, limits_); p != Problem::None)
            return p;
    if (!layout_.styles.isEmpty() && archive_.contains(layout_.styles))
        if (const Problem p = styles_.read(archive_, layout_.styles, limits_); p != Problem::None)
            return p;
    Spreadsheet::UsedRange r;
    r.firstRow = r.firstColumn = INT_MAX;
    const bool ok = walk(1, INT_MAX, false, [&r](int row, const Spreadsheet::Row &cells) {
        r.firstRow = qMin(r.firstRow, row);
        r.lastRow = qMax(r.lastRow, row);
        r.firstColumn = qMin(r.firstColumn, cells.first().column);
        r.lastColumn = qMax(r.lastColumn, cells.last().column);
        return true;
    });
    if (!ok)
        return problem_;
    range_ = r.lastRow ? r : Spreadsheet::UsedRange{};
    return Problem::None;
}

bool XlsxWorkbook::readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit)
{
    return walk(firstRow, lastRow, true, visit);
}

namespace {

QString textOf(const RawCell &c, const Xlsx::SharedStrings &strings, const Xlsx::DateStyles &styles, bool system1904)
{
    if (c.type == QLatin1StringView("s"))
        return strings.at(c.value.trimmed().toInt());
    if (c.type == QLatin1StringView("inlineStr"))
        return c.inlineText;
    if (c.type == QLatin1StringView("b"))
        return CellText::boolean(c.value.trimmed() == QLatin1StringView("1"));
    if (c.type == QLatin1StringView("str") || c.type == QLatin1StringView("e"))
        return c.value;
    if (c.type == QLatin1StringView("d")) {
        const QString d = CellText::isoDate(c.value);
        return d.isEmpty() ? c.value : d;
    }
    bool ok = false;
    const double v = c.value.trimmed().toDouble(&ok);
    if (!ok)
        return c.value;
    if (styles.isDate(c.style)) {
        const QString d = CellText::serialDate(v, system1904);
        if (!d.isEmpty())
            return d;
    }
    return CellText::number(v);
}

} // namespace

namespace {

// Follows the sheet's elements one at a time and gathers the cells of the current row.
class SheetParser {
public:
    int row = 0;
    Spreadsheet::Row cells;

    // A start element; false when it begins a row beyond `lastRow`, or when it lies
    // outside the largest sheet (the reader then holds an error).
    bool start(QXmlStreamReader &xml, int lastRow)
    {
        const QStringView name = xml.name();
        if (name == QLatin1StringView("row")) {
            int c = 0, r = 0;
            if (!parseReference(xml.attributes().value(QStringLiteral("r")), &c, &r))
                return outOfSheet(xml);
            row = r > 0 ? r : row + 1;
            if (row > kMaxRow)
                return outOfSheet(xml);
            lastColumn_ = 0;
            cells.clear();
            return row <= lastRow;
        }
        if (name == QLatin1StringView("c"))
            return startCell(xml);
        else if (inCell_ && name == QLatin1StringView("v")) {
            cell_.value = xml.readElementText();
            cell_.hasValue = true;
        } else if (inCell_ && name == QLatin1StringView("is")) {
            inInline_ = cell_.hasValue = true;
        } else if (inInline_ && name == QLatin1StringView("rPh")) {
            ++phonetic_;
        } else if (inInline_ && !phonetic_ && name == QLatin1StringView("t")) {
            cell_.inlineText += xml.readElementText();
        }
        return true;
    }

    // An end element; true when a row with cells at or after `firstRow` has just ended.
    template <typename TextOf>
    bool end(QXmlStreamReader &xml, int firstRow, const TextOf &textOf)
    {
        const QStringView name = xml.name();
        if (name == QLatin1StringView("c")) {
            inCell_ = inInline_ = false;
            if (cell_.hasValue && row >= firstRow)
                cells.append({cell_.column, textOf(cell_)});
        } else if (name == QLatin1StringView("is")) {
            inInline_ = false;
        } else if (name == QLatin1StringView("rPh")) {
            --phonetic_;
        } else if (name == QLatin1StringView("row") && !cells.isEmpty() && row >= firstRow) {
            std::stable_sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.column < b.column; });
            return true;
        }
        return false;
    }

private:
    bool startCell(QXmlStreamReader &xml)
    {
        const QXmlStreamAttributes a = xml.attributes();
        int c = 0, r = 0;
        if (!parseReference(a.value(QStringLiteral("r")), &c, &r))
            return outOfSheet(xml);
        cell_ = RawCell();
        // Writers may leave out the reference: the cell then follows the one before.
        cell_.column = c > 0 ? c : lastColumn_ + 1;
        if (cell_.column > kMaxColumn)
            return outOfSheet(xml);
        cell_.type = a.value(QStringLiteral("t")).toString();
        cell_.style = a.hasAttribute(QStringLiteral("s")) ? a.value(QStringLiteral("s")).toInt() : 0;
        lastColumn_ = cell_.column;
        inCell_ = true;
        return true;
    }

    // A row or cell beyond the largest sheet ends the reading as a damaged workbook.
    static bool outOfSheet(QXmlStreamReader &xml)
    {
        xml.raiseError(QStringLiteral("cell reference outside A1:XFD1048576"));
        return false;
    }

    RawCell cell_;
    int lastColumn_ = 0;
    int phonetic_ = 0; // <rPh> runs carry a reading aid, not the text
    bool inCell_ = false;
    bool inInline_ = false;
};

} // namespace

bool XlsxWorkbook::walk(int firstRow, int lastRow, bool wantText, const Spreadsheet::RowVisitor &visit)
{
    ZipPartDevice device(archive_, layout_.firstSheet, limits_);
    if (!device.ok()) {
        problem_ = device.problem() == Problem::None ? Problem::Damaged : device.problem();
        return false;
    }
    QXmlStreamReader xml(&device);
    SheetParser sheet;
    const auto text = [&](const RawCell &c) {
        return wantText ? textOf(c, strings_, styles_, layout_.system1904) : QString();
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && !sheet.start(xml, lastRow))
            break;
        if (token == QXmlStreamReader::EndElement && sheet.end(xml, firstRow, text)) {
            if (!visit(sheet.row, sheet.cells))
                return true;
            sheet.cells.clear();
        }
    }
    if (xml.hasError()) {
        problem_ = device.problem() == Problem::None ? Problem::Damaged : device.problem();
        return false;
    }
    return true;
}
