#pragma once
// Writes the database the program folder ships with: the five tables, their indexes,
// the administrator's account and the one row of report settings.
#include <QString>

class Connection;

namespace ShippedDatabase {

// Creates `path` encrypted with `password`. Never touches an existing file; false when
// the file exists or could not be written (then no file is left behind).
bool create(const QString &path, const QString &password);

// The rows every new register starts with, on either engine: the administrator's
// account and the one row of report settings. False when a row was refused.
bool writeFirstRows(Connection &db);

} // namespace ShippedDatabase
