#pragma once
#include "records/engine.h"
#include "records/server_settings.h"

#include <QHash>
#include <QPair>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace records {

// The shared register on a PostgreSQL server, through libpq. Tables carry a hidden
// column "rowid" (an identity) that plays the part of the embedded engine's row
// identity; results never show it.
class PgEngine : public Engine {
public:
    ~PgEngine() override;
    // The server is not a file: open() always fails; use openServer().
    bool open(const QString &path, const QString &password) override;
    bool openServer(const ServerSettings &server);
    void close() override;
    bool isOpen() const override;
    QString translate(const QString &accessSql) const override;
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    bool run(const QString &sql, const QVariantList &values = {}) override;
    qint64 lastRowId() const override { return lastRowId_; }
    QStringList columnsOf(const QString &table) override;
    QStringList tables() override;
    QString lastError() const override { return lastError_; }
    // The server looks after its own storage.
    bool damaged() const override { return false; }
    bool checkWholeFile() override { return isOpen(); }

    // The declared type of column `column` (from 1) of table `table` (an oid), as the
    // catalog names it; read once per table and connection.
    QString declaredType(unsigned table, int column);
    // Keeps the server's message of a failed result (or of the connection).
    void noteError(const PGresult *result);

private:
    PGresult *exec(const QString &sql, const QVariantList &values);
    bool runOne(const QString &sql, const QVariantList &values);

    PGconn *conn_ = nullptr;
    QString lastError_;
    qint64 lastRowId_ = 0;
    QString implicitSavepoint_; // a savepoint that opened its own transaction
    QHash<QPair<unsigned, int>, QString> declared_;
};

} // namespace records
