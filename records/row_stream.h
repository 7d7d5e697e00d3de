#pragma once
// Reads the result of a SELECT one row at a time, holding only the current row. A
// Recordset reads its whole result at once, which is right for a window's few rows but
// not for a list or a whole table (the list grid, the spreadsheet export, the printed
// list): there the memory must not grow with the register.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Connection;
struct ListRequest;
namespace records {
class Engine;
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
    // The same for the `count` rows from row `first` (counted from 0) of the result in
    // its own order.
    bool openWindow(const QString &accessSql, int first, int count);
    // The same for every row from row `first` on.
    bool openFrom(const QString &accessSql, int first);
    // The main list of `request` (list_request.h), in the statements the engine composes
    // for it: the whole list; a window of it, where `viewRows`, when known, is the
    // listCount() of the whole list, which lets the engine choose how to reach the
    // window; every row from row `first` on.
    bool openList(const ListRequest &request);
    bool openListWindow(const ListRequest &request, int first, int count, int viewRows = -1);
    bool openListFrom(const ListRequest &request, int first);
    // Lets the statement go before its last row (the read lock with it).
    void close();

    // How many rows `accessSql` gives, counted by the engine with the statement's own
    // ORDER BY left out; -1 when the connection is closed or the engine refuses it.
    static int count(Connection *connection, const QString &accessSql);
    // How many rows the list of `request` has; -1 as count().
    static int listCount(Connection *connection, const ListRequest &request);
    // True when the list's order waits for order keys to be computed apart
    // (Engine::listWaitsForKeys).
    static bool listWaitsForKeys(Connection *connection, const ListRequest &request);
    // True when the engine reaches a window of the list better for knowing its count
    // first (Engine::listWantsViewRows).
    static bool listWantsCount(Connection *connection, const ListRequest &request);

    int fieldCount() const { return names_.size(); }
    QString fieldName(int i) const { return names_.value(i); }
    int fieldType(int i) const { return types_.value(i); } // ADO type code

    bool atEnd() const { return !hasRow_; }
    void moveNext();
    // Column i of the current row: null, qint64, double, QString or QByteArray.
    QVariant value(int i) const { return row_.value(i); }

private:
    // A window is read at once (a page of a list); rows read forward may come from the
    // engine a part at a time.
    enum class Reading { Window, Forward };
    bool openTranslated(const QString &sql, Reading reading);
    // Opens what `statement` makes of the connection's engine, when connected.
    bool openBy(const std::function<QString(records::Engine &)> &statement, Reading reading);
    void readRow();

    Connection *connection_;
    std::unique_ptr<records::Statement> statement_;
    QStringList names_;
    QVector<int> types_;
    QVector<QVariant> row_;
    bool hasRow_ = false;
};
