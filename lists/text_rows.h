#pragma once
// Rows as the program shows them, each cell as text: what a printed sheet's detail
// section reads. The rows of a statement are read from the register as far as they
// are asked for; rows already in memory (counts worked out by the program) are held.
#include "records/list_request.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class Connection;
class GridModel;

class TextRows {
public:
    virtual ~TextRows() = default;

    // Makes the rows ready; false (with the reason in words for the user) when they
    // cannot be read at all.
    virtual bool open(QString *error) = 0;
    virtual int rowCount() = 0;
    virtual QStringList fieldNames() const = 0;
    // The field of that name, matched without regard to letter case as the engine
    // matches column names; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // The cell as the grid would show it; empty outside the rows and fields.
    virtual QString cell(int row, int field) = 0;
};

// The rows of one statement, read through a connection of their own, as far as they
// are asked for. A statement the engine refuses gives no rows, as in the lists.
std::unique_ptr<TextRows> statementRows(const QString &statement);
// The same through `connection`, which must outlive the rows.
std::unique_ptr<TextRows> statementRows(Connection &connection, const QString &statement);

// The rows of the main list of `list` as the list's grid shows them: the row number
// under "序号", the fields, and the tick column "选择" (empty). A list that names a
// column the search panel does not offer gives no rows, as in the grid.
std::unique_ptr<TextRows> listRows(Connection &connection, const ListRequest &list);
// The fields of the same list alone, read through a connection of their own (the
// printed list).
std::unique_ptr<TextRows> listFieldRows(const ListRequest &list);

// The rows a grid holds, with the grid's own columns.
std::unique_ptr<TextRows> gridRows(const GridModel &grid);

// Rows worked out in memory: `fields` names the columns, each row holds their texts.
std::unique_ptr<TextRows> heldRows(const QStringList &fields, const QVector<QStringList> &rows);
