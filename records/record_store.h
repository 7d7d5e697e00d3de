#pragma once
// The connection routine: every connection to the register's database file goes
// through here.
//
// The records layer does not know where the program runs or where its settings are.
// Its caller says so once, before the first connection:
//
//     RecordStore::setLocation([] { return RecordStore::Location{folder, file, password}; });
//
// The program and its tests do this with RegisterLocation::use() of the platform library, which
// reads the register folder and the database password setting. The function is asked
// at every connect(), so a new register folder or password setting holds from the
// next connection on. Until a location is set, connect() fails.
#include "records/server_settings.h"

#include <QString>

#include <functional>

class Connection;

namespace RecordStore {

struct Location {
    QString registerFolder; // the folder the connection text of reports names (data\sw.mdb in it)
    QString databaseFile;  // the file that is opened (data/sw.mdb of that folder)
    QString password;      // the database password; never shown or logged
    ServerSettings server; // when set, the register is on this server, not in the file
};

void setLocation(std::function<Location()> where);

// Where the next connection goes. Work that connects away from the program's main
// thread asks here first, on the main thread, and passes it to connectTo().
Location location();

// Connects `connection` to the register at `at`.
bool connectTo(Connection &connection, const Location &at);

// Connects `connection` to the database file with the database password, or to the
// server when the location names one. Shows
// nothing; the caller decides what the user sees (Connection::lastError() says why).
bool connect(Connection &connection);

// Connects to `file` with `password`; when the register is on a server and `file` is
// the register's own file (the report connection text names it), to the server.
bool connectFile(Connection &connection, const QString &file, const QString &password);

// The connection text the report layer receives (the password is part of it, so it
// is never shown or logged).
QString reportConnectionText();

} // namespace RecordStore
