#include "lists/text_rows.h"

#include "lists/fill_grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"

int TextRows::fieldIndex(const QString &name) const { return Recordset::fieldIndexIn(fieldNames(), name); }

namespace {

class StatementRows : public TextRows {
public:
    explicit StatementRows(const QString &statement) : statement_(statement) {}

    bool open(QString *error) override
    {
        if (!RecordStore::connect(db_)) {
            *error = QStringLiteral("报表数据无法读取：数据库sw.mdb连接失败。");
            return false;
        }
        rs_.bind(&db_);
        rs_.open(statement_);
        rows_ = rs_.recordCount();
        for (int i = 0; i < rs_.fieldCount(); ++i) {
            names_ << rs_.fieldName(i);
            types_ << rs_.fieldType(i);
        }
        return true;
    }
    int rowCount() override { return rows_; }
    QStringList fieldNames() const override { return names_; }
    QString cell(int row, int field) override
    {
        if (field < 0 || field >= types_.size() || row < 0 || row >= rows_)
            return {};
        moveTo(row);
        return cellTextOf(types_[field], rs_.value(field));
    }

private:
    // The recordset moves only forward from its first row; pages are mostly read in
    // order, so the cursor is kept where the last cell was read.
    void moveTo(int row)
    {
        if (row < position_) {
            rs_.moveFirst();
            position_ = 0;
        }
        for (; position_ < row; ++position_)
            rs_.moveNext();
    }

    QString statement_;
    Connection db_;
    Recordset rs_;
    QStringList names_;
    QVector<int> types_;
    int position_ = 0;
    int rows_ = 0;
};

class HeldRows : public TextRows {
public:
    HeldRows(const QStringList &fields, const QVector<QStringList> &rows) : fields_(fields), rows_(rows) {}
    bool open(QString *) override { return true; }
    int rowCount() override { return rows_.size(); }
    QStringList fieldNames() const override { return fields_; }
    QString cell(int row, int field) override { return rows_.value(row).value(field); }

private:
    QStringList fields_;
    QVector<QStringList> rows_;
};

} // namespace

std::unique_ptr<TextRows> statementRows(const QString &statement) { return std::make_unique<StatementRows>(statement); }

std::unique_ptr<TextRows> heldRows(const QStringList &fields, const QVector<QStringList> &rows)
{
    return std::make_unique<HeldRows>(fields, rows);
}
