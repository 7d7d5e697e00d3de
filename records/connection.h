#pragma once
// A window's database connection.
#include "records/engine.h"

#include <QString>
#include <memory>

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool connect(const QString &path, const QString &password);
    bool isConnected() const;
    // Runs an Access-dialect statement that returns no rows (whole-table deletions).
    bool execute(const QString &accessSql);
    void close();

    // All-or-nothing work (restore, import).
    bool begin();
    bool commit();
    bool rollback();

    QStringList tables();
    QStringList columnsOf(const QString &table);
    // Why the last statement on this connection failed; empty when it did not.
    QString lastError() const;

    records::Engine *engine() { return engine_.get(); }

private:
    std::unique_ptr<records::Engine> engine_;
};
