/*
 * Builds the SQL for the file's table of order keys, its indexes, the table of due documents and
 * the triggers that tie both to the documents' table. The column list drives the key table, the
 * indexes and the update condition, so they cover the same texts. The triggers drop keys and mark
 * documents due, but compute no key. An older file gets the same layout after its old objects are
 * dropped, with its documents marked due.
 */
#include "records/schema/order_keys.h"

#include "records/schema/keyword_pairs.h"
#include "records/schema.h"

namespace OrderKeys {

namespace {

QString documents() { return Schema::kDocuments; }

QString indexName(const Column &c) { return keyTable() + QLatin1Char('_') + c.key; }

QString insertTrigger() { return QStringLiteral("收文排序_登记"); }
QString updateTrigger() { return QStringLiteral("收文排序_修改"); }
QString deleteTrigger() { return QStringLiteral("收文排序_删除"); }

// A document whose row identity or one of the keyed texts changed has its keys dropped
// and is due again; "IS NOT" also sees a change from or to null.
QString updateCondition()
{
    // A change to another column, such as 处理状态, leaves this condition false, and the keys stay.
    QStringList changed = {QStringLiteral("old.rowid IS NOT new.rowid")};
    for (const Column &c : columns())
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(c.text);
    return changed.join(QStringLiteral(" OR "));
}

// `row` is the trigger's "old" or "new". A document already due keeps its one mark.
QString makeDue(const QString &row)
{
    return QStringLiteral("INSERT OR IGNORE INTO %1 (文档) VALUES (%2.rowid);").arg(dueTable(), row);
}

QString dropKeys(const QString &row)
{
    // A document's keys share one row, so one delete drops them together.
    return QStringLiteral("DELETE FROM %1 WHERE 文档 = %2.rowid;").arg(keyTable(), row);
}

} // namespace

const QVector<Column> &columns()
{
    static const QVector<Column> c = [] {
        QVector<Column> all;
        // The key's column is the text's name with 键 added: 来文单位 gives 来文单位键, indexed as
        // 收文排序键_来文单位键.
        for (const char *name : {"登记人", "来文单位", "来文字号", "来文标题", "来文摘要"})
            all.append({QString::fromUtf8(name), QString::fromUtf8(name) + QStringLiteral("键")});
        return all;
    }();
    return c;
}

QString keyColumnOf(const QString &text)
{
    // The match is exact, so a qualified name such as A.来文单位 finds no key column.
    for (const Column &c : columns())
        if (c.text == text)
            return c.key;
    return {};
}

QString keyTable() { return QStringLiteral("收文排序键"); }
QString dueTable() { return QStringLiteral("收文排序待算"); }

bool isOwnTable(const QString &name)
{
    return name == keyTable() || name == dueTable() || KeywordPairs::isOwnTable(name);
}

const QStringList &statements()
{
    static const QStringList all = [] {
        QStringList keyColumns;
        // SQLite compares blobs byte by byte without a collation, which is the order the keys are
        // made for.
        for (const Column &c : columns())
            keyColumns << c.key + QStringLiteral(" BLOB");
        QStringList s;
        s << QStringLiteral("CREATE TABLE %1 (文档 INTEGER PRIMARY KEY, %2)").arg(keyTable(), keyColumns.join(QStringLiteral(", ")));
        s << QStringLiteral("CREATE TABLE %1 (文档 INTEGER PRIMARY KEY)").arg(dueTable());
        // An index entry ends with the table's rowid, here 文档, so equal keys come in document
        // order.
        for (const Column &c : columns())
            s << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(indexName(c), keyTable(), c.key);
        s << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                 .arg(insertTrigger(), documents(), makeDue(QStringLiteral("new")));
        // The two rows differ when the rowid itself changes: for 7 becoming 9, the keys under 7
        // are dropped and 9 is made due.
        s << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4 %5 END")
                 .arg(updateTrigger(), documents(), updateCondition(), dropKeys(QStringLiteral("old")),
                      makeDue(QStringLiteral("new")));
        s << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 DELETE FROM %4 WHERE 文档 = old.rowid; END")
                 .arg(deleteTrigger(), documents(), dropKeys(QStringLiteral("old")), dueTable());
        return s;
    }();
    return all;
}

QStringList statementsForOlderFile()
{
    QStringList s;
    for (const QString &trigger : QStringList{insertTrigger(), updateTrigger(), deleteTrigger()})
        s << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger);
    // Dropping a table drops its indexes with it, so they need no statement of their own.
    for (const QString &table : QStringList{keyTable(), dueTable()})
        s << QStringLiteral("DROP TABLE IF EXISTS %1").arg(table);
    s << statements();
    // This comes after statements(), which creates the due table, and covers the documents that no
    // insert trigger saw.
    s << QStringLiteral("INSERT INTO %1 (文档) SELECT rowid FROM %2").arg(dueTable(), documents());
    return s;
}

const QStringList &objectNames()
{
    // With five columns this gives ten names: two tables, three triggers and five indexes. The
    // indexes follow columns(), but a new table or trigger must be added by hand.
    static const QStringList names = [] {
        QStringList n = {keyTable(), dueTable(), insertTrigger(), updateTrigger(), deleteTrigger()};
        for (const Column &c : columns())
            n << indexName(c);
        return n;
    }();
    return names;
}

} // namespace OrderKeys
