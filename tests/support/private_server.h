#pragma once
// A private PostgreSQL 15 server for tests: initdb in a temporary folder, listening
// on a Unix socket in that folder only, stopped when the object goes. As root the
// server runs as the unprivileged user "nobody" (the server refuses to run as root).
//
// Made with Reach::SocketAndTls it also listens on 127.0.0.1, on a free TCP port
// chosen at the first start, with TLS only: its certificate (naming IP 127.0.0.1 and
// nothing else) is signed by a certificate authority made for it in its folder, and
// every TCP connection must be encrypted and give a password (scram-sha-256).
#include "records/server_settings.h"

#include <QString>
#include <QTemporaryDir>

class PrivateServer {
public:
    enum class Reach { SocketOnly, SocketAndTls };
    explicit PrivateServer(Reach reach = Reach::SocketOnly);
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

    // Members of this role sign in with a password; every other role is trusted on
    // the socket. Over TCP (Reach::SocketAndTls) every role gives a password.
    static QString passwordGroup() { return QStringLiteral("password_sign_in"); }
    // A role of the password group that signs in with `password` and may read and
    // write every table of database `name`, also those laid out there later.
    bool createPasswordRole(const QString &role, const QString &password, const QString &name);

    // Reach::SocketAndTls: the TCP port (0 before the first start).
    int port() const { return port_; }
    // Reach::SocketAndTls: the certificate of the authority that signed the server's.
    QString authorityFile() const;
    // Reach::SocketAndTls: settings for database `name` over TCP at `host` (a name or
    // address that leads to 127.0.0.1), with the server's certificate checked against
    // authorityFile() and the host name (sslmode verify-full). No user or password.
    ServerSettings settingsOverTls(const QString &name, const QString &host = QStringLiteral("127.0.0.1")) const;

    // Makes a new certificate authority in `folder` with the openssl command (key
    // ca.key, certificate ca.crt); the certificate's path, or empty (with the reason in
    // `error`) when it could not.
    static QString makeCertificateAuthority(const QString &folder, QString *error);

private:
    bool runTool(const QString &tool, const QStringList &args);
    bool initialise();
    bool makeServerCertificate();
    bool startOnce(bool *portTaken);

    Reach reach_;
    QTemporaryDir dir_;
    int port_ = 0;
    bool running_ = false;
    bool initialised_ = false;
    QString error_;
};
