#pragma once
// A private PostgreSQL 15 server for tests: initdb in a temporary folder, listening
// on a Unix socket in that folder only, stopped when the object goes. As root the
// server runs as the unprivileged user "nobody" (the server refuses to run as root).
#include "records/server_settings.h"

#include <QString>
#include <QTemporaryDir>

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Starts the server; false (with the reason in error()) when it could not.
    bool start();
    QString error() const { return error_; }

    // Settings for database `name` on this server.
    ServerSettings settings(const QString &name) const;
    // A new, empty UTF-8 database (or a copy of database `from`); false when the
    // server refused it.
    bool createDatabase(const QString &name, const QString &from = QStringLiteral("template0"));
    // A new database laid out by the schema maker, with its first rows.
    bool createRegister(const QString &name);

private:
    bool runTool(const QString &tool, const QStringList &args);

    QTemporaryDir dir_;
    bool running_ = false;
    QString error_;
};
