#pragma once
// Adds many rows to one table without reading it: what "add new, write fields, update"
// does for one row, for a whole import. The table name must already have been checked
// against the database's own list of tables.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;

class RowAppender {
public:
    RowAppender(Connection &connection, const QString &table);

    QStringList fieldNames() const { return names_; }
    int fieldIndex(const QString &name) const { return names_.indexOf(name); }
    int fieldType(int field) const { return types_.value(field); } // ADO type code

    // A new row with no field set.
    void addNew();
    // Sets a field of the new row; dates are kept in the stored form as elsewhere.
    void setValue(int field, const QVariant &value);
    // Stores the new row; false when the database refused it.
    bool update();

private:
    Connection &connection_;
    QString table_;
    QStringList names_;
    QVector<int> types_;
    QVector<QVariant> values_;
    QVector<bool> set_;
};
