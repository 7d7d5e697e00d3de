// The indexes a register on a server made before them lacks (or holds laid out
// otherwise), made when a program connects to the register.
#include "records/server/pg_engine.h"

#include "records/copy/table_description.h"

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

QStringList PgEngine::indexesToMake()
{
    // The index options of each index of the register's schema: one catalogue read.
    QHash<QString, QString> present;
    PGresult *r = exec(QStringLiteral("SELECT c.relname, i.indoption::text FROM pg_index i JOIN pg_class c ON "
                                      "c.oid = i.indexrelid WHERE c.relnamespace = current_schema()::regnamespace"),
                       {});
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        present.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)));
    const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    QStringList statements;
    for (const TableLayout::Index &i : TableLayout::indexes()) {
        const auto found = present.constFind(foldedName(i.name));
        if (read && found != present.constEnd() && found.value() == TableLayout::serverKeyOptions(i))
            continue;
        if (found != present.constEnd())
            statements << QStringLiteral("DROP INDEX %1").arg(i.name);
        statements << TableLayout::createIndex(i, true);
    }
    return read ? statements : QStringList();
}

void PgEngine::addMissingIndexes()
{
    if (indexesToMake().isEmpty())
        return;
    // Made once, by one workstation: another that connects meanwhile waits a moment
    // for it and then goes on without them, as does a user who may not make indexes,
    // or a register busy with a long write (a restore); the next connection tries again.
    const QString error = lastError_;
    bool ok = run(QStringLiteral("BEGIN")) && run(QStringLiteral("SET LOCAL lock_timeout = '2s'")) &&
              run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended('velmora indexes', 0))"));
    if (ok)
        for (const QString &sql : indexesToMake())
            ok = ok && run(sql);
    ok = ok && run(QStringLiteral("COMMIT"));
    if (!ok && conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        run(QStringLiteral("ROLLBACK"));
    lastError_ = error;
}

} // namespace records
