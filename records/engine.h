#pragma once
// The database engine behind the connection and recordset objects. Only records/
// sees this interface; the windows speak to Connection and Recordset.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace records {

class Statement {
public:
    virtual ~Statement() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The declared type of the column the result column comes from; empty for
    // computed columns.
    virtual QString declaredType(int i) const = 0;
    // Moves to the next row; false at the end or on an error.
    virtual bool step() = 0;
    // Value of column i of the current row: null, qint64, double, QString or QByteArray.
    virtual QVariant value(int i) const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    // Opens an existing database file with its password. Never creates a file.
    virtual bool open(const QString &path, const QString &password) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Turns an Access-dialect text into this engine's dialect.
    virtual QString translate(const QString &accessSql) const = 0;
    // Prepares an already translated statement; null when the engine rejects it.
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    // Runs a statement with bound values; false when it failed.
    virtual bool run(const QString &sql, const QVariantList &values = {}) = 0;
    virtual qint64 lastRowId() const = 0;
    // Column names of a table in the table's own order.
    virtual QStringList columnsOf(const QString &table) = 0;
    virtual QStringList tables() = 0;
    // The engine's own text for the last open, statement or row that failed (empty
    // when none has failed yet), so a message can say what went wrong.
    virtual QString lastError() const = 0;
    // True once a statement on this connection, or on any other connection of this
    // process to the same file, found the file damaged. A damaged file is only read
    // from: every statement run() would write is refused.
    virtual bool damaged() const = 0;
    // Reads the whole file and checks its structure (slow: for backups); false when
    // the file is damaged, which then counts as found.
    virtual bool checkWholeFile() = 0;
    // Opens a transaction in which this connection alone works on `key` (a table and
    // row, say) until it commits or rolls back: another connection, of this process or
    // of another workstation, that asks for the same key waits until then. A
    // check-and-write inside it cannot interleave with another's.
    virtual bool beginLocked(const QString &key) = 0;
};

// Called once per damaged file per process, after the statement that found it, so
// the window layer can tell the user; null to stop.
void setDamageListener(std::function<void()> listener);

// Called once each time a connection to a server finds the connection gone (the
// server restarted, stopped or unreachable), after the statement that found it; the
// connection is tried again on its next statement. Null to stop.
void setConnectionLostListener(std::function<void()> listener);

std::unique_ptr<Engine> makeDefaultEngine();

} // namespace records
