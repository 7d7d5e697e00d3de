#pragma once
// The tables of an Access (Jet) file as tables of the embedded engine: each one a
// virtual table whose columns carry the declared types of their ADO codes and whose
// rows libmdb reads as the engine asks for them. The restore then reads an Access file
// with the same statements and the same value rules as one of its own backups. Only
// records/ uses this.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace records {

class JetReader;

namespace JetTables {

// Makes `tables` of `source` readable as `schema`.<table> on `db` (an attached
// in-memory database, or the main one of an in-memory handle). `source` must stay
// open as long as they are read. False when one could not be made.
bool expose(sqlite3 *db, const QString &schema, const JetReader &source, const QStringList &tables);

} // namespace JetTables

} // namespace records
