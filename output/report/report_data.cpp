/*
 * Serves a detail section's cells by row and field from one of two sources: a query's recordset or
 * rows handed over by the program. given_ decides which one is read, and open() and setRows() both
 * close the earlier source first. Row count and field types are stored on opening, so cell() can
 * check its bounds without moving the recordset.
 */
#include "output/report/report_data.h"

#include "lists/fill_grid.h"
#include "records/connection_text.h"

namespace Report {

bool DetailData::open(const QString &connectionText, const QString &query, QString *error)
{
    close();
    if (!ConnectionText::connect(db_, connectionText)) {
        *error = QStringLiteral("报表数据无法读取：数据库sw.mdb连接失败。");
        return false;
    }
    rs_.bind(&db_);
    rs_.open(query);
    rows_ = rs_.recordCount();
    types_.clear();
    for (int i = 0; i < rs_.fieldCount(); ++i)
        types_ << rs_.fieldType(i);
    // Must match the recordset's cursor, which moveTo() steps by the difference.
    position_ = 0;
    return true;
}

void DetailData::setRows(const QStringList &fields, const QVector<QStringList> &rows)
{
    close();
    given_ = true;
    givenFields_ = fields;
    givenRows_ = rows;
    rows_ = rows.size();
}

void DetailData::close()
{
    given_ = false;
    givenFields_.clear();
    givenRows_.clear();
    rs_.close();
    db_.close();
    rows_ = 0;
    types_.clear();
}

int DetailData::rowCount() { return rows_; }

QStringList DetailData::fieldNames() const
{
    if (given_)
        return givenFields_;
    QStringList names;
    for (int i = 0; i < rs_.fieldCount(); ++i)
        names << rs_.fieldName(i);
    return names;
}

// The recordset moves only forward from its first row; pages are mostly read in
// order, so the cursor is kept where the last cell was read.
void DetailData::moveTo(int row)
{
    // With the cursor at 5, row 7 takes two steps forward, while row 3 goes back to the first row
    // and takes three.
    if (row < position_) {
        rs_.moveFirst();
        position_ = 0;
    }
    for (; position_ < row; ++position_)
        rs_.moveNext();
}

QString DetailData::cell(int row, int field)
{
    // value() gives empty text for a field outside the row, so short rows are harmless.
    if (given_)
        return row >= 0 && row < rows_ ? givenRows_[row].value(field) : QString();
    // Checked before moveTo(), so the cursor is not driven past the last row.
    if (field < 0 || field >= types_.size() || row < 0 || row >= rows_)
        return {};
    moveTo(row);
    return cellTextOf(types_[field], rs_.value(field));
}

} // namespace Report
