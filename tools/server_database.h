#pragma once
// Lays out the register on an empty PostgreSQL database: the five tables, their
// indexes, the order function the server's dialect uses, and either the first rows
// (the administrator's account and the one row of report settings) or every row of
// an existing database file, so that an office can move its register onto the server.
// The programs themselves never create tables.
#include "records/server_settings.h"
#include "tools/scan_copy.h"

#include <QString>

namespace ServerDatabase {

// False, with the reason in `error` (never the password), when the server cannot be
// reached, its database is not UTF-8, it already holds tables, or a statement
// failed; then nothing is left behind.
bool create(const ServerSettings &server, QString *error);

// The same, then the rows of the database file `file` (opened with `password`) in
// place of the first rows, with the restore's value rules, and the scans the rows
// name from the attachment folder `scanFolder` (what was copied and what was not
// found in `scans`); the layout, the rows and the scans in one transaction, so a
// failure leaves the database as empty as it was. The file is checked before anything
// is written.
bool createFromFile(const ServerSettings &server, const QString &file, const QString &password,
                    const QString &scanFolder, ScanCopy::Result *scans, QString *error);

} // namespace ServerDatabase
