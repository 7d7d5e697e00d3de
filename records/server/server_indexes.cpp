// What a register on a server laid out before them lacks: the tables of attached files
// and the indexes (or those it holds laid out otherwise), made when a program connects
// to the register.
#include "records/server/pg_engine.h"

#include "records/schema/scan_text_table.h"
#include "records/audit_log.h"
#include "records/schema/table_description.h"
#include "records/server/server_keyword_index.h"
#include "records/short_transaction.h"

#include <QHash>

#include <libpq-fe.h>

namespace records {

namespace {

// The name the server keeps for an unquoted name: its ASCII letters in lower case,
// every other character as written.
QString foldedName(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

} // namespace

PgEngine::Catalogue PgEngine::catalogue()
{
    Catalogue c;
    PGresult *r = exec(QStringLiteral("SELECT c.relname, c.relkind, i.indoption::text FROM pg_class c LEFT JOIN pg_index i "
                                      "ON i.indexrelid = c.oid WHERE c.relnamespace = current_schema()::regnamespace "
                                      "AND c.relkind IN ('r', 'p', 'i', 'I') ORDER BY c.oid"),
                       {});
    c.read = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int i = 0; c.read && i < PQntuples(r); ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(r, i, 0));
        const char kind = *PQgetvalue(r, i, 1);
        if (kind == 'r' || kind == 'p')
            c.tables << name;
        else
            c.indexOptions.insert(name, QString::fromUtf8(PQgetvalue(r, i, 2)));
    }
    PQclear(r);
    return c;
}

QStringList PgEngine::layoutToComplete(const Catalogue &present)
{
    if (!present.read)
        return {};
    QStringList statements = ServerScans::layout(present.tables);
    statements << ScanTextTable::missing(present.tables, present.indexOptions.keys());
    statements << ServerKeywordIndex::layout(present.indexOptions.keys());
    if (!present.tables.contains(AuditLog::table()))
        statements << AuditLog::serverLayout();
    else if (!present.indexOptions.contains(AuditLog::indexName()))
        statements << AuditLog::indexStatement();
    for (const TableLayout::Index &i : TableLayout::indexes()) {
        const auto found = present.indexOptions.constFind(foldedName(i.name));
        if (found != present.indexOptions.constEnd() && found.value() == TableLayout::serverKeyOptions(i))
            continue;
        if (found != present.indexOptions.constEnd())
            statements << QStringLiteral("DROP INDEX %1").arg(i.name);
        statements << TableLayout::createIndex(i, true);
    }
    return statements;
}

void PgEngine::completeLayout(const Catalogue &present)
{
    // Made once, by one workstation: another that connects meanwhile waits a moment
    // for it and then goes on without them, as does a user who may not make indexes,
    // or a register busy with a long write (a restore); the next connection tries again.
    const QString error = lastError_;
    const ShortLock lock{[this] { return begin(); },
                         [this] {
                             return run(QStringLiteral("SET LOCAL lock_timeout = '2s'")) &&
                                    run(QStringLiteral(
                                        "SELECT pg_advisory_xact_lock(hashtextextended('velmora indexes', 0))"));
                         },
                         {}};
    addMissingLayout(*this, lock, layoutToComplete(present), [this] { return layoutToComplete(catalogue()); });
    keywordPairs_.reset(); // asked again once a search needs them
    lastError_ = error;
}

bool PgEngine::keepsKeywordPairs()
{
    // A register still without them (laid out before them, and its connections not
    // allowed to add them) is searched without.
    if (!keywordPairs_) {
        const Catalogue present = catalogue();
        if (!present.read)
            return false;
        keywordPairs_ = ServerKeywordIndex::isComplete(present.indexOptions.keys());
    }
    return *keywordPairs_;
}

} // namespace records
