#include "lists/text_rows.h"

#include "lists/fill_grid.h"
#include "lists/list_queries.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/row_stream.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

int TextRows::fieldIndex(const QString &name) const { return Recordset::fieldIndexIn(fieldNames(), name); }

namespace {

// The rows of a statement, read forward as they are asked for; the rows read last are
// kept, so a page painted again is not read again, and an earlier row starts the
// statement over from that row. Rows on a connection of their own (a printed list,
// which stays open while the user looks at it) do not hold the register while the
// program waits for the user: the statement is let go once the program is idle again.
// Rows on the caller's connection (an export) keep it to the end, though the export
// lets the program paint its progress on the way.
// What the rows are read by: a statement's text, or the main list's request.
struct RowSource {
    std::function<bool(RowStream &stream, int first)> openFrom;
    std::function<int(Connection *connection)> count;
};

RowSource sourceOf(const QString &statement)
{
    return {[statement](RowStream &s, int first) { return s.openFrom(statement, first); },
            [statement](Connection *c) { return RowStream::count(c, statement); }};
}

RowSource sourceOf(const ListRequest &list)
{
    if (!ListQueries::namesAreOffered(list))
        return {[](RowStream &, int) { return false; }, [](Connection *) { return 0; }};
    return {[list](RowStream &s, int first) { return s.openListFrom(list, first); },
            [list](Connection *c) { return RowStream::listCount(c, list); }};
}

class StatementRows : public TextRows {
public:
    static constexpr int kRowsKept = 1000;

    // Through `connection`, or through a connection of the rows' own when it is null.
    StatementRows(Connection *connection, RowSource source)
        : connection_(connection ? connection : &own_), ownConnection_(!connection), source_(std::move(source)),
          stream_(connection_)
    {
    }

    bool open(QString *error) override
    {
        if (ownConnection_ && !RecordStore::connect(own_)) {
            *error = QStringLiteral("报表数据无法读取：数据库sw.mdb连接失败。");
            return false;
        }
        if (!startAt(0))
            return true; // a statement the engine refuses gives no rows
        for (int i = 0; i < stream_.fieldCount(); ++i) {
            names_ << stream_.fieldName(i);
            types_ << stream_.fieldType(i);
        }
        rows_ = qMax(source_.count(connection_), 0);
        return true;
    }
    int rowCount() override { return rows_; }
    QStringList fieldNames() const override { return names_; }
    QString cell(int row, int field) override
    {
        if (field < 0 || field >= types_.size() || row < 0 || row >= rows_)
            return {};
        const QVector<QString> *cells = kept(row);
        return cells ? cells->value(field) : QString();
    }

private:
    const QVector<QString> *kept(int row)
    {
        const int first = next_ - int(kept_.size());
        if (row >= first && row < next_)
            return &kept_[row - first];
        // Far ahead, the engine skips the rows between faster than they can be read.
        if (row < first || !streaming_ || row >= next_ + kRowsKept)
            startAt(row);
        while (next_ <= row && !stream_.atEnd())
            keepCurrent();
        return row < next_ && row >= next_ - int(kept_.size()) ? &kept_[row - (next_ - int(kept_.size()))] : nullptr;
    }

    bool startAt(int row)
    {
        kept_.clear();
        next_ = row;
        streaming_ = source_.openFrom(stream_, row);
        if (streaming_ && ownConnection_)
            QTimer::singleShot(0, &idle_, [this] { letGo(); });
        return streaming_;
    }

    void keepCurrent()
    {
        if (kept_.size() == kRowsKept)
            kept_.removeFirst();
        kept_.append(cellTextsOf(stream_, types_));
        ++next_;
        stream_.moveNext();
    }

    void letGo()
    {
        stream_.close();
        streaming_ = false;
    }

    Connection own_;
    Connection *connection_;
    bool ownConnection_;
    RowSource source_;
    RowStream stream_;
    QObject idle_; // the letting go is called off with the rows
    bool streaming_ = false;
    QStringList names_;
    QVector<int> types_;
    QList<QVector<QString>> kept_; // the rows before next_
    int next_ = 0;                 // the row the stream stands on
    int rows_ = 0;
};

// A statement's rows framed as the list grid frames them.
class ListRows : public TextRows {
public:
    explicit ListRows(std::unique_ptr<TextRows> fields) : fields_(std::move(fields)) {}
    bool open(QString *error) override { return fields_->open(error); }
    int rowCount() override { return fields_->rowCount(); }
    QStringList fieldNames() const override
    {
        return QStringList{QStringLiteral("序号")} + fields_->fieldNames() + QStringList{QStringLiteral("选择")};
    }
    QString cell(int row, int field) override
    {
        if (row < 0 || row >= rowCount())
            return {};
        return field == 0 ? QString::number(row + 1) : fields_->cell(row, field - 1);
    }

private:
    std::unique_ptr<TextRows> fields_;
};

class GridRowsOf : public TextRows {
public:
    explicit GridRowsOf(const GridModel &grid) : grid_(grid) {}
    bool open(QString *) override { return true; }
    int rowCount() override { return grid_.rowCount(); }
    QStringList fieldNames() const override
    {
        QStringList titles;
        for (int c = 0; c < grid_.columnCount(); ++c)
            titles << grid_.title(c);
        return titles;
    }
    QString cell(int row, int field) override { return grid_.cell(row, field); }

private:
    const GridModel &grid_;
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

std::unique_ptr<TextRows> statementRows(const QString &statement)
{
    return std::make_unique<StatementRows>(nullptr, sourceOf(statement));
}

std::unique_ptr<TextRows> statementRows(Connection &connection, const QString &statement)
{
    return std::make_unique<StatementRows>(&connection, sourceOf(statement));
}

std::unique_ptr<TextRows> listRows(Connection &connection, const ListRequest &list)
{
    return std::make_unique<ListRows>(std::make_unique<StatementRows>(&connection, sourceOf(list)));
}

std::unique_ptr<TextRows> listFieldRows(const ListRequest &list)
{
    return std::make_unique<StatementRows>(nullptr, sourceOf(list));
}

std::unique_ptr<TextRows> gridRows(const GridModel &grid) { return std::make_unique<GridRowsOf>(grid); }

std::unique_ptr<TextRows> heldRows(const QStringList &fields, const QVector<QStringList> &rows)
{
    return std::make_unique<HeldRows>(fields, rows);
}
