#pragma once
// The connection routine: every connection to the register's database file goes
// through here.
#include <QString>

class Connection;

namespace RecordStore {

// Connects `connection` to data/sw.mdb of the program folder with the database
// password. Shows nothing; the caller decides what the user sees.
bool connect(Connection &connection);

// The connection text the report layer receives (the password is part of it, so it
// is never shown or logged).
QString reportConnectionText();

} // namespace RecordStore
