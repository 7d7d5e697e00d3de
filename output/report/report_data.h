#pragma once
// The rows of a detail section: the recordset of the report's query, opened through
// the records layer from the report connection text, read as cell texts.
#include "records/connection.h"
#include "records/recordset.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Report {

class DetailData {
public:
    // Connects with the connection text and runs the query; false (with the reason in
    // words for the user) when the database cannot be opened. A query the engine
    // refuses gives no rows, as in the lists.
    bool open(const QString &connectionText, const QString &query, QString *error);
    void close();
    // Rows given by the program instead of a query's; open() and close() drop them.
    void setRows(const QStringList &fields, const QVector<QStringList> &rows);
    bool hasGivenRows() const { return given_; }

    int rowCount();
    int fieldIndex(const QString &name) const { return given_ ? givenFields_.indexOf(name) : rs_.fieldIndex(name); }
    QStringList fieldNames() const;
    // The cell as the grid would show it; `field` -1 gives empty text.
    QString cell(int row, int field);

private:
    void moveTo(int row);

    Connection db_;
    Recordset rs_;
    QVector<int> types_;
    int position_ = 0;
    int rows_ = 0;
    bool given_ = false;
    QStringList givenFields_;
    QVector<QStringList> givenRows_;
};

} // namespace Report
