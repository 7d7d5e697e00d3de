/*
 * Decides whether a connection goes to the server or to the database file. The place comes from
 * the function given to setLocation(), which is asked again at each use; connectTo() alone works
 * from a Location fetched earlier.
 */
#include "records/record_store.h"

#include "records/connection.h"

#include <QDir>

namespace RecordStore {

namespace {
std::function<Location()> &source()
{
    // Local to the function, so it exists by the first call, even during static initialization.
    static std::function<Location()> where;
    return where;
}
} // namespace

void setLocation(std::function<Location()> where) { source() = std::move(where); }

Location location() { return source() ? source()() : Location{}; }

bool connect(Connection &connection) { return connectTo(connection, location()); }

bool connectTo(Connection &connection, const Location &at)
{
    // The server wins even when a file is named too.
    if (at.server.isSet())
        return connection.connectRegister(at.server);
    if (at.databaseFile.isEmpty()) {
        connection.close();
        return false;
    }
    return connection.connect(at.databaseFile, at.password);
}

bool connectFile(Connection &connection, const QString &file, const QString &password)
{
    const Location at = location();
    // Paths are compared cleaned and without letter case: "/reg//data/sw.mdb" equals
    // "/Reg/data/SW.mdb". On this route `password` is not used.
    if (at.server.isSet() && !at.databaseFile.isEmpty() &&
        QDir::cleanPath(file).compare(QDir::cleanPath(at.databaseFile), Qt::CaseInsensitive) == 0)
        return connection.connectRegister(at.server);
    return connection.connect(file, password);
}

QString reportConnectionText()
{
    const Location at = location();
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + at.registerFolder +
           QStringLiteral("\\data\\sw.mdb;User ID=admin;Password=;Jet OLEDB:Database Password=") + at.password;
}

} // namespace RecordStore
