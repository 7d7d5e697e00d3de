#include "importer/xlsx_workbook.h"

#include "importer/cell_text.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <climits>

using Spreadsheet::Problem;

namespace {

// "BR12" -> column 70, row 12; either is 0 when absent.
void parseReference(QStringView ref, int *column, int *row)
{
    int c = 0, r = 0, i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit(); ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    *column = c;
    *row = r;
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

bool XlsxWorkbook::walk(int firstRow, int lastRow, bool wantText, const Spreadsheet::RowVisitor &visit)
{
    ZipPartDevice device(archive_, layout_.firstSheet, limits_);
    if (!device.ok()) {
        problem_ = device.problem() == Problem::None ? Problem::Damaged : device.problem();
        return false;
    }
    QXmlStreamReader xml(&device);
    Spreadsheet::Row cells;
    RawCell cell;
    int row = 0, lastColumn = 0, phonetic = 0;
    bool inCell = false, inInline = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1StringView("row")) {
                int c = 0, r = 0;
                parseReference(xml.attributes().value(QStringLiteral("r")), &c, &r);
                row = r > 0 ? r : row + 1;
                lastColumn = 0;
                cells.clear();
                if (row > lastRow)
                    return true;
            } else if (name == QLatin1StringView("c")) {
                const auto a = xml.attributes();
                int c = 0, r = 0;
                parseReference(a.value(QStringLiteral("r")), &c, &r);
                cell = RawCell();
                cell.column = c > 0 ? c : lastColumn + 1;
                cell.type = a.value(QStringLiteral("t")).toString();
                cell.style = a.hasAttribute(QStringLiteral("s")) ? a.value(QStringLiteral("s")).toInt() : 0;
                lastColumn = cell.column;
                inCell = true;
            } else if (inCell && name == QLatin1StringView("v")) {
                cell.value = xml.readElementText();
                cell.hasValue = true;
            } else if (inCell && name == QLatin1StringView("is")) {
                inInline = true;
                cell.hasValue = true;
            } else if (inInline && name == QLatin1StringView("rPh")) {
                ++phonetic;
            } else if (inInline && !phonetic && name == QLatin1StringView("t")) {
                cell.inlineText += xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1StringView("c")) {
                inCell = inInline = false;
                if (cell.hasValue && row >= firstRow)
                    cells.append({cell.column, wantText ? textOf(cell, strings_, styles_, layout_.system1904) : QString()});
            } else if (name == QLatin1StringView("is")) {
                inInline = false;
            } else if (name == QLatin1StringView("rPh")) {
                --phonetic;
            } else if (name == QLatin1StringView("row") && !cells.isEmpty() && row >= firstRow) {
                std::stable_sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.column < b.column; });
                if (!visit(row, cells))
                    return true;
                cells.clear();
            }
        }
    }
    if (xml.hasError()) {
        problem_ = device.problem() == Problem::None ? Problem::Damaged : device.problem();
        return false;
    }
    return true;
}
