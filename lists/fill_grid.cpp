#include "lists/fill_grid.h"

#include "lists/paged_rows.h"
#include "platform/grid.h"
#include "records/ado_types.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "records/row_stream.h"

#include <QHash>
#include <QHeaderView>
#include <QLocale>

namespace {

// A cell's text from the field's value, by the field's type code; codes not listed
// leave the cell empty.
using CellText = QString (*)(const QVariant &);

QString textCell(const QVariant &v) { return v.toString(); }
// Without the null test a missing value would convert to 0 and show as a real number. Fifteen
// digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
QString realCell(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15); }
QString integerCell(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }
// A float carries about seven reliable digits; with more, a stored 0.1 would show as 0.100000001.
QString singleCell(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toFloat(), 'g', 7); }
QString dateCell(const QVariant &v) { return v.isNull() ? QString() : DateText::displayFromStorage(v.toString()); }
QString currencyCell(const QVariant &v)
{
    // The symbol and separators follow the system's locale, so the text differs between machines;
    // anything after 20 characters is cut off.
    return v.isNull() ? QString() : QLocale::system().toCurrencyString(v.toDouble()).left(20);
}
QString noCell(const QVariant &) { return {}; }

CellText cellWriter(int type)
{
    switch (type) {
    case AdoType::VarChar:
    case AdoType::VarWChar:
        return textCell;
    case AdoType::Numeric:
    case AdoType::Double:
        return realCell;
    case AdoType::Date:
    case AdoType::Timestamp:
        return dateCell;
    case AdoType::Integer:
    case AdoType::BigInt:
        return integerCell;
    case AdoType::Single:
        return singleCell;
    case AdoType::Currency:
        return currencyCell;
    default:
        return noCell;
    }
}

const QHash<QString, int> &fixedWidths()
{
    static const QHash<QString, int> w = {
        {QStringLiteral("选择"), 30},       {QStringLiteral("登记号"), 75},     {QStringLiteral("份数"), 30},
        {QStringLiteral("页数"), 30},       {QStringLiteral("秘级"), 40},       {QStringLiteral("处理状态"), 60},
        {QStringLiteral("缓急程度"), 60},   {QStringLiteral("来文时间"), 90},   {QStringLiteral("来文字号"), 140},
        {QStringLiteral("来文单位"), 150},  {QStringLiteral("传阅时间"), 160},  {QStringLiteral("最后传阅时间"), 160},
        {QStringLiteral("当前阅文人"), 65}, {QStringLiteral("最后阅文人"), 65}, {QStringLiteral("传阅人数"), 55},
        {QStringLiteral("存档时间"), 90},
    };
    return w;
}

// What a shared column gets when the fixed columns already take more than the grid
// shows; the grid then scrolls sideways.
constexpr int kNarrowestSharedColumn = 40;

QStringList titlesOf(const QStringList &fields)
{
    // The row number's title has to come first, to agree with cells[0] and with the width set for
    // column 0.
    return QStringList{QStringLiteral("序号")} + fields;
}

// The cursor on the first row, when there is one, and the column widths.
void finishFill(Grid *grid)
{
    GridModel *m = grid->grid();
    if (m->rowCount() > 0)
        grid->setCurrentIndex(m->index(0, 0));
    grid->endFill();
    // Widths are looked up by title, so this must come after the model's reset has put the new
    // titles in place.
    setColumnWidths(grid);
}

} // namespace

QString cellTextOf(int adoType, const QVariant &value) { return cellWriter(adoType)(value); }

QVector<QString> cellTextsOf(const RowStream &row, const QVector<int> &adoTypes)
{
    // The types must be in the order of the row's fields, as entry i formats field i.
    QVector<QString> cells(adoTypes.size());
    for (int i = 0; i < adoTypes.size(); ++i)
        cells[i] = cellTextOf(adoTypes[i], row.value(i));
    return cells;
}

void setColumnWidths(Grid *grid)
{
    const GridModel *m = grid->grid();
    QVector<int> widths(m->columnCount(), Grid::kSharesWidth);
    if (!widths.isEmpty())
        widths[0] = 30; // the row numbers
    for (int c = 1; c < widths.size(); ++c)
        if (auto it = fixedWidths().constFind(m->title(c)); it != fixedWidths().constEnd())
            widths[c] = it.value();
    // The remaining columns share what is left of the width the grid shows, so the
    // columns fill it exactly; the grid keeps them so when that width changes. A fixed
    // column whose text is wider than its width (the row numbers from 1,000 rows on, a
    // number of copies of four digits) widens to it, and the shared columns give way.
    grid->setColumnWidths(widths, kNarrowestSharedColumn, Grid::FixedWidths::AtLeastText);
}

void FillGrid(Grid *grid, Recordset &records, bool withTickColumn)
{
    GridModel *m = grid->grid();
    const int rows = records.recordCount();
    const int fields = records.fieldCount();
    QStringList names;
    QVector<CellText> writers;
    // The writers are chosen once per column, so the type codes are not looked up again for every
    // cell.
    for (int i = 0; i < fields; ++i) {
        names << records.fieldName(i);
        writers << cellWriter(records.fieldType(i));
    }
    grid->beginFill();
    m->reset(titlesOf(names), rows, withTickColumn);
    records.moveFirst();
    // The model was sized from recordCount, and the loop runs to that same number without testing
    // for the end of the data.
    for (int r = 0; r < rows; ++r) {
        QVector<QString> cells(fields + 1);
        cells[0] = QString::number(r + 1);
        for (int i = 0; i < fields; ++i)
            cells[i + 1] = writers[i](records.value(i));
        m->setRow(r, std::move(cells));
        records.moveNext();
    }
    finishFill(grid);
}

void FillGrid(Grid *grid, Connection &connection, const QString &statement, bool withTickColumn)
{
    Recordset records;
    records.bind(&connection);
    records.open(statement);
    // The grid receives finished texts, so the recordset can be closed as soon as the fill
    // returns.
    FillGrid(grid, records, withTickColumn);
    records.close();
}

int FillGridByPages(Grid *grid, Connection &connection, const ListRequest &request, bool withTickColumn,
                    bool countLater)
{
    auto rows = std::make_unique<PagedRows>(connection, request);
    rows->open(countLater);
    const QStringList titles = titlesOf(rows->fieldNames());
    const int count = rows->counted() ? rows->count() : -1;
    grid->beginFill();
    grid->grid()->reset(titles, std::move(rows), withTickColumn);
    finishFill(grid);
    return count;
}
