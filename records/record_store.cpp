#include "records/record_store.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "records/connection.h"

namespace RecordStore {

bool connect(Connection &connection)
{
    return connection.connect(Paths::databaseFile(), Settings::databasePassword());
}

QString reportConnectionText()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Paths::programFolder() +
           QStringLiteral("\\data\\sw.mdb;User ID=admin;Password=;Jet OLEDB:Database Password=") +
           Settings::databasePassword();
}

} // namespace RecordStore
