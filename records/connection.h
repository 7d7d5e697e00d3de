#pragma once
// A window's database connection.
#include "records/engine.h"
#include "records/server_settings.h"

#include <QString>
#include <memory>

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool connect(const QString &path, const QString &password);
    // Connects to the register kept on a server instead of a file.
    bool connectServer(const ServerSettings &server);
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
    // The engine's text for the last failure on this connection (empty when none).
    QString lastError() const { return engine_->lastError(); }
    // The file was found damaged (see Engine::damaged): nothing more is written to it.
    bool damaged() const;
    // Called once for each damaged file the program finds, right after the statement
    // that found it; null to stop.
    static void setDamageListener(std::function<void()> listener);
    // Reads and checks the whole file (the backup's check; seconds on a large
    // register); false when it is damaged.
    bool checkWholeFile();

    records::Engine *engine() { return engine_.get(); }

private:
    std::unique_ptr<records::Engine> engine_;
};
