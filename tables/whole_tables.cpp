/*
 * Counts a whole table, or opens it sorted by 登记号 in the caller's RowStream.
 */
#include "tables/whole_tables.h"

#include "records/row_stream.h"

namespace WholeTables {

int rowCount(Connection &db, const QString &table)
{
    RowStream counted(&db);
    // The table name goes in unquoted, so callers must pass a fixed name.
    if (!counted.open(QStringLiteral("select count(*) from ") + table))
        return 0;
    return counted.value(0).toInt();
}

bool openByNumber(RowStream &rows, const QString &table)
{
    return rows.open(QStringLiteral("select * from ") + table + QStringLiteral(" order by 登记号"));
}

} // namespace WholeTables
