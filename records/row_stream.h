#pragma once
// Reads the result of a SELECT one row at a time, holding only the current row. A
// Recordset reads its whole result at once, which is right for a window's few rows but
// not for a list or a whole table (the list grid, the spreadsheet export, the printed
// list): there the memory must not grow with the register.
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
    // The same for the `count` rows from row `first` (counted from 0) of the result in
    // its own order: a window of a list. `viewRows`, when known, is the count() of the
    // whole list, which lets the engine choose how to reach the window.
    bool openWindow(const QString &accessSql, int first, int count, int viewRows = -1);
    // The same for every row from row `first` on.
    bool openFrom(const QString &accessSql, int first);
    // Lets the statement go before its last row (the read lock with it).
    void close();

    // How many rows `accessSql` gives, counted by the engine with the statement's own
    // ORDER BY left out; -1 when the connection is closed or the engine refuses it.
    static int count(Connection *connection, const QString &accessSql);
    // True when the statement's order waits for order keys to be computed apart
    // (Engine::orderWaitsForKeys).
    static bool orderWaitsForKeys(Connection *connection, const QString &accessSql);
    // True when the engine reaches a window of `accessSql` better for knowing the
    // list's count first (Engine::windowWantsViewRows).
    static bool windowWantsCount(Connection *connection, const QString &accessSql);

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
    void readRow();

    Connection *connection_;
    std::unique_ptr<records::Statement> statement_;
    QStringList names_;
    QVector<int> types_;
    QVector<QVariant> row_;
    bool hasRow_ = false;
};
