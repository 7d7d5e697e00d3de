/*
 * Composes, from the parts of a ListSql, the count of a list's rows and the window read in two
 * steps.
 */
#include "records/list_sql.h"

QString ListSql::count() const { return QStringLiteral("SELECT COUNT(*) FROM (") + unordered() + QStringLiteral(") AS counted"); }

namespace ListWindows {

QString byRowIdentity(const ListSql &list, const QString &window, bool rangeApart)
{
    const QString rowId = list.alias + QStringLiteral(".rowid");
    QString rows = QLatin1Char(' ') + list.tables() + list.where + list.order;
    if (rangeApart)
        rows = QStringLiteral(" (SELECT %1, %2.登记号 FROM %3%4 OFFSET 0) AS %2%5")
                   .arg(rowId, list.alias, list.tables(), list.where, list.order);
    // The order stands twice: inside, it settles which rows fall in the window; outside, it sorts
    // those rows again, since IN passes on no order.
    return QStringLiteral("select ") + list.columns + QStringLiteral(" from ") + list.tables() +
           QStringLiteral(" WHERE %1 IN (SELECT %1 FROM").arg(rowId) + rows + window + QLatin1Char(')') + list.order;
}

bool readsByRowIdentity(const ListRequest &request, int count)
{
    return count <= kWindowByIdentity && hasDateRange(request.mode) && !ListView::joinsLatestHandOver(request.view);
}

} // namespace ListWindows
