#pragma once
// Lays out the register on an empty PostgreSQL database: the five tables, their
// indexes, the order function the server's dialect uses, the administrator's account
// and the one row of report settings. The programs themselves never create tables.
#include "records/server_settings.h"

#include <QString>
#include <QStringList>

namespace ServerDatabase {

// False, with the reason in `error` (never the password), when the server cannot be
// reached, its database is not UTF-8, it already holds tables, or a statement
// failed; then nothing is left behind.
bool create(const ServerSettings &server, QString *error);

// The statements that lay out the database, in order.
const QStringList &schemaStatements();

} // namespace ServerDatabase
