// The indexes and order keys a register file made before them lacks, added when it is
// opened.
#include "records/file/sqlcipher_engine.h"

#include "records/schema/keyword_pairs.h"
#include "records/audit_log.h"
#include "records/schema/order_keys.h"
#include "records/schema/scan_text_table.h"
#include "records/schema/table_description.h"
#include "records/schema.h"
#include "records/short_transaction.h"

#include <QSet>

#include <sqlcipher/sqlite3.h>

namespace records {

QStringList SqlCipherEngine::missingIndexes()
{
    QSet<QString> tables, others;
    if (auto st = prepare(QStringLiteral("SELECT type, name FROM sqlite_master")))
        while (st->step())
            (st->value(0).toString() == QLatin1String("table") ? tables : others) << st->value(1).toString();
    QStringList missing;
    if (tables.contains(Schema::kDocuments) && !tables.contains(AuditLog::table()))
        missing << AuditLog::fileLayout();
    else if (tables.contains(AuditLog::table()) && !others.contains(AuditLog::indexName()))
        missing << AuditLog::indexStatement();
    for (const TableLayout::Index &i : TableLayout::indexes())
        if (!i.serverOnly && tables.contains(i.table) && !others.contains(i.name))
            missing << TableLayout::createIndex(i, false);
    if (!tables.contains(Schema::kDocuments))
        return missing;
    missing << ScanTextTable::missing(tables.values(), others.values());
    const auto lacksAny = [&](const QStringList &names) {
        for (const QString &name : names)
            if (!tables.contains(name) && !others.contains(name))
                return true;
        return false;
    };
    if (lacksAny(OrderKeys::objectNames()))
        missing << OrderKeys::statementsForOlderFile();
    if (lacksAny(KeywordPairs::fileObjectNames()))
        missing << KeywordPairs::fileStatementsForOlderFile();
    return missing;
}

void SqlCipherEngine::addMissingIndexes()
{
    const QString error = lastError_;
    const ShortLock lock{[this] {
                             if (damaged() || sqlite3_db_readonly(db_, "main") == 1)
                                 return false;
                             // A file another writer is busy with is left for the next open, at once.
                             sqlite3_busy_timeout(db_, 100);
                             const bool begun = beginLocked({});
                             sqlite3_busy_timeout(db_, kBusyMilliseconds);
                             // The new pages stay in memory until the commit, so other
                             // connections read on while the indexes are made (seconds
                             // on a large register) and wait only for the commit.
                             sqlite3_exec(db_, "PRAGMA cache_spill = OFF", nullptr, nullptr, nullptr);
                             return begun;
                         },
                         {},
                         [this] { sqlite3_exec(db_, "PRAGMA cache_spill = ON", nullptr, nullptr, nullptr); }};
    addMissingLayout(*this, lock, missingIndexes(), [this] { return missingIndexes(); });
    lastError_ = error;
}

} // namespace records
