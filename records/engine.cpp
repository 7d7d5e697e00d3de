/*
 * Composes the SQL for adding, changing and deleting rows by key, and recognises the tables an
 * engine keeps for itself. Table and column names are quoted here, while values stay as ?
 * placeholders, so the caller binds them in the order of `columns`.
 */
#include "records/engine.h"

#include "records/audit_log.h"
#include "records/schema/order_keys.h"
#include "records/schema/scan_text_table.h"

#include "records/text/sql_text.h"

namespace records {

bool Engine::isOwnTable(const QString &name)
{
    return OrderKeys::isOwnTable(name) || ScanTextTable::isOwnTable(name) || AuditLog::isOwnTable(name);
}

const QString Engine::kKeyColumn = QStringLiteral("rowid");

namespace {
QStringList quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << SqlText::quotedName(name);
    return quoted;
}
} // namespace

QString Engine::insertText(const QString &table, const QStringList &columns, const QString &returning)
{
    const QString into = QStringLiteral("INSERT INTO ") + SqlText::quotedName(table);
    // An empty column list needs its own form, since SQLite does not accept "() VALUES ()". Two
    // columns give two names and "VALUES (?,?)".
    const QString rows = columns.isEmpty()
                             ? QStringLiteral(" DEFAULT VALUES")
                             : QStringLiteral(" (%1) VALUES (%2)")
                                   .arg(quotedNames(columns).join(QLatin1Char(',')),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    return into + rows + (returning.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + returning);
}

// The key is bound last, after the values. `columns` must not be empty, or SET would have nothing
// after it.
QString Engine::updateText(const QString &table, const QStringList &columns)
{
    QStringList sets;
    for (const QString &name : quotedNames(columns))
        sets << name + QStringLiteral("=?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
        .arg(SqlText::quotedName(table), sets.join(QLatin1Char(',')), kKeyColumn);
}

// `keysTerm` carries its own operator, as in "IN (?,?)", and is inserted as it stands.
QString Engine::deleteText(const QString &table, const QString &keysTerm)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 %3").arg(SqlText::quotedName(table), kKeyColumn, keysTerm);
}

} // namespace records
