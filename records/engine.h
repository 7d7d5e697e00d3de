#pragma once
// The database engine behind the connection and recordset objects. Only records/
// sees this interface; the windows speak to Connection and Recordset.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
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
    // Why the last statement failed, in the engine's words; empty when it did not.
    virtual QString lastError() const { return {}; }
};

std::unique_ptr<Engine> makeDefaultEngine();

} // namespace records
