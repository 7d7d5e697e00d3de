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

    // Starts the server (the first time in a new data folder); false (with the reason
    // in error()) when it could not.
    bool start();
    // Stops the server at once, as a crash or a power cut would: open connections are
    // cut; committed work stays. start() brings it back.
    bool stop();
    QString error() const { return error_; }

    // Settings for database `name` on this server.
    ServerSettings settings(const QString &name) const;
    // The section of ini/sys.ini that puts the register on database `s`.
    static QByteArray settingsSection(const ServerSettings &s);
    // A new, empty UTF-8 database (or a copy of database `from`); false when the
    // server refused it.
    bool createDatabase(const QString &name, const QString &from = QStringLiteral("template0"));
    // A new database laid out by the schema maker, with its first rows.
    bool createRegister(const QString &name);
    // Runs `sql` as the superuser on database `name`.
    bool execute(const QString &name, const QString &sql);

    // Members of this role sign in with a password; every other role is trusted.
    static QString passwordGroup() { return QStringLiteral("password_sign_in"); }

private:
    bool runTool(const QString &tool, const QStringList &args);
    bool initialise();

    QTemporaryDir dir_;
    bool running_ = false;
    bool initialised_ = false;
    QString error_;
};
