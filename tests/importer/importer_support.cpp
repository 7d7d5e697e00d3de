/*
 * Reads a table back over a connection of its own, in rowid order, so a test sees what the
 * database holds and not what an import reported.
 */
#include "tests/importer/importer_support.h"

#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"

QList<QVariantMap> storedRows(const QString &table)
{
    Connection db;
    RecordStore::connect(db);
    QList<QVariantMap> rows;
    auto st = db.engine()->prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    // A statement that comes back empty gives no rows.
    while (st && st->step()) {
        QVariantMap row;
        for (int i = 0; i < st->columnCount(); ++i)
            if (!st->value(i).isNull())
                row[st->columnName(i)] = st->value(i);
        rows << row;
    }
    return rows;
}
