#pragma once
// The tables and fields the importer may write, as the database's own catalogue lists
// them. A table or field name reaches SQL text only after it was found here.
#include <QString>
#include <QStringList>

class Connection;

namespace TableCatalogue {

// The tables that are never offered for import.
const QStringList &neverOffered();

// The database's tables less those never offered, in code page 936 order of their names.
QStringList offeredTables(Connection &connection);

// True when `table` is one of the offered tables.
bool isOffered(Connection &connection, const QString &table);

// The fields of an offered table in the table's own order; empty for any other name.
QStringList fieldsOf(Connection &connection, const QString &table);

} // namespace TableCatalogue
