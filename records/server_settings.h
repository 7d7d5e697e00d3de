#pragma once
// Where a shared register lives when it is kept on a PostgreSQL server rather than in
// the program folder's file.
#include <QString>

struct ServerSettings {
    QString host;     // a host name or address, or the folder of the server's Unix socket
    QString port;     // empty: the client library's default
    QString database; // empty: no server, the embedded file is used
    QString user;
    QString sslmode;  // the client library's TLS modes (disable, prefer, require, verify-full ...)
    // The certificate of the authority the server's certificate must be signed by (a
    // file; with sslmode verify-ca or verify-full). Empty: the client library's default.
    QString sslrootcert;
    QString password; // empty: the client library looks in the user's ~/.pgpass; never shown or logged

    bool isSet() const { return !database.isEmpty(); }
};
