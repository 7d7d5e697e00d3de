/*
 * Hands the records layer a callback rather than values, so folder, file, password and server are
 * looked up when it runs.
 */
#include "platform/register_location.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "records/record_store.h"

namespace RegisterLocation {

void use()
{
    RecordStore::setLocation([] {
        return RecordStore::Location{Paths::registerFolder(), Paths::databaseFile(), Settings::databasePassword(),
                                     Settings::server()};
    });
}

} // namespace RegisterLocation
