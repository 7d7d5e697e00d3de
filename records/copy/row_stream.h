#pragma once
// Reads the result of a SELECT one row at a time, holding only the current row. A
// Recordset reads its whole result at once, which is right for lists but not for
// copying a whole table out (the spreadsheet export): there the memory must not grow
// with the table.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class Connection;
namespace records {
class Statement;
}

class RowStream {
public:
    explicit RowStream(Connection *connection);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Runs an Access-dialect SELECT; the first row, if any, becomes current. False when
    // the connection is closed or the engine rejects the statement.
    bool open(const QString &accessSql);

    int fieldCount() const { return names_.size(); }
    QString fieldName(int i) const { return names_.value(i); }
    int fieldType(int i) const { return types_.value(i); } // ADO type code

    bool atEnd() const { return !hasRow_; }
    void moveNext();
    // Column i of the current row: null, qint64, double, QString or QByteArray.
    QVariant value(int i) const { return row_.value(i); }

private:
    void readRow();

    Connection *connection_;
    std::unique_ptr<records::Statement> statement_;
    QStringList names_;
    QVector<int> types_;
    QVector<QVariant> row_;
    bool hasRow_ = false;
};
