#pragma once
// Reads the report connection text ("Provider=...;Data Source=<folder>\data\sw.mdb;
// ...;Jet OLEDB:Database Password=<password>") back into the file and the password,
// so the report layer connects through the one connection path of Connection.
#include <QString>

class Connection;

namespace ConnectionText {

struct Parts {
    QString file;     // the data source, with "/" separators, matched without letter case
    QString password; // the database password
};

// Keys are matched without regard to letter case; a value runs to the next ";", but
// the database password, which comes last, runs to the end of the text.
// False when the text names no data source.
bool parse(const QString &text, Parts *parts);

// Connects `connection` to the file the text names with its password (to the server
// when the register is kept on one and the text names the register's own file).
bool connect(Connection &connection, const QString &text);

} // namespace ConnectionText
