#pragma once
// A window's database connection.
#include "records/engine.h"
#include "records/scan_store.h"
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
    // Connects to the register kept on a server: a database without the register's
    // tables is refused (failureReason() names the missing ones).
    bool connectRegister(const ServerSettings &server);
    bool isConnected() const;
    // Runs an Access-dialect statement that returns no rows (whole-table deletions).
    bool execute(const QString &accessSql);
    void close();

    // All-or-nothing work (restore, import).
    bool begin();
    // All-or-nothing work that first checks what is stored and then writes by it (the
    // next free number, say): no other connection that asks for the same `key`, on
    // this workstation or another, works between the check and the commit. Not inside
    // another transaction.
    bool beginLocked(const QString &key);
    bool commit();
    bool rollback();

    QStringList tables();
    QStringList columnsOf(const QString &table);
    // The engine's text for the last failure on this connection (empty when none).
    QString lastError() const { return engine_->lastError(); }
    // Why the last connect() or connectServer() failed, in words the user can act on
    // (the server's reason: refused password, no such database, no register in it);
    // empty for the file, whose message says it all. Never holds the password.
    QString failureReason() const;
    // The file was found damaged (see Engine::damaged): nothing more is written to it.
    bool damaged() const;
    // Called once for each damaged file the program finds, right after the statement
    // that found it; null to stop.
    static void setDamageListener(std::function<void()> listener);
    // Called once each time a connection to a server finds the server gone, right
    // after the statement that found it; the next statement tries again. Null to stop.
    static void setConnectionLostListener(std::function<void()> listener);
    // Reads and checks the whole file (the backup's check; seconds on a large
    // register); false when it is damaged.
    bool checkWholeFile();

    // Where the register keeps the bytes of its attached files, when it keeps them with
    // its rows (a register on a server); null when they lie in the attachment folder.
    records::ScanStore *scans() { return engine_->scans(); }

    records::Engine *engine() { return engine_.get(); }

private:
    bool openServer(const ServerSettings &server, bool requireRegister);

    std::unique_ptr<records::Engine> engine_;
};
