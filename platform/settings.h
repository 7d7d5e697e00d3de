#pragma once
// The program's one settings file, ini/sys.ini.
#include "records/server_settings.h"

#include <QString>

namespace Settings {

// The text of a key exactly as written, or `fallback` when the file, the section or
// the key is missing.
QString read(const QString &section, const QString &key, const QString &fallback);
// Writes a key, keeping the rest of the file; false when it could not be written.
bool write(const QString &section, const QString &key, const QString &value);

// Date form of printed dates: 0 Chinese numerals, 1 Arabic numerals. A value that is
// not a whole number reads as 0.
int dateForm();
// The database password (never shown or logged).
QString databasePassword();
// The server of a shared register, from the section [postgresql] (host, port,
// database, user, sslmode, sslrootcert, password). Without a database named there
// the register is the program folder's file. The password may be left out: the
// client library then reads the user's ~/.pgpass. It is never shown or logged.
ServerSettings server();
// The text the login window's password box starts with.
QString loginPreset();

} // namespace Settings
