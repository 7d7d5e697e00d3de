#pragma once
// The rows of the main list as the grid shows them, read a window at a time
// around the rows asked for and kept in a bounded cache: a list of a million documents
// costs the count of its rows and the pages looked at, never the whole list.
#include "platform/grid.h"
#include "records/list_request.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

class PagedRows : public GridRows {
public:
    static constexpr int kPageRows = 100;
    static constexpr int kPagesKept = 40;

    // Reads the list of `request` through `connection`, which must outlive the rows.
    PagedRows(Connection &connection, const ListRequest &request);

    // Reads the first page and counts the rows (a list shorter than a page by that
    // page alone); false when the engine refuses the list or it names a column the
    // search panel does not offer (ListQueries::namesAreOffered), which leaves no rows
    // and no fields. With `countLater`, a list longer than its first page is not
    // counted here (unless the engine reaches its windows by its size): it holds the
    // rows of that page until setCount() gives their number.
    bool open(bool countLater = false);
    // True once the rows are counted.
    bool counted() const { return counted_; }
    QStringList fieldNames() const { return names_; }
    int count() const override { return count_; }
    void setCount(int rows) override
    {
        count_ = rows;
        counted_ = true;
    }
    const QVector<QString> *row(int row) override;

private:
    using Page = QVector<QVector<QString>>;
    // `viewRows` the list's count when known, else -1.
    bool readPage(int page, int viewRows);
    void keep(int page, Page &&rows);

    Connection &connection_;
    ListRequest request_;
    QStringList names_;
    QVector<int> types_; // fixed by the first page, so every page shows a column alike
    int count_ = 0;
    bool counted_ = false;
    QHash<int, Page> pages_;
    QList<int> lastUsed_; // pages kept, the most recently read last
};
