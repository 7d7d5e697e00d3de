/*
 * Builds the SQL for the file's pair table, due table, place table and the three triggers on the
 * documents' table. The triggers only delete pairs and mark documents due; no pair is computed for
 * storing here. The column list feeds both the deletes and the update condition, and its positions
 * are the numbers stored in 列. The layout for an older file wraps the one for a new file between
 * drops and a filling of the due table.
 */
#include "records/schema/keyword_pairs.h"

#include "records/schema.h"

namespace KeywordPairs {

namespace {

// The file's triggers drop a changed document's pairs by the pairs of its former
// texts, read at each place of a table of places: a text longer than the table leaves
// the pairs of its end behind, which only add candidates the LIKE turns away.
constexpr int kPlaces = 2000;
QString placeTable() { return QStringLiteral("收文词位"); }

QString insertTrigger() { return QStringLiteral("收文词对_登记"); }
QString updateTrigger() { return QStringLiteral("收文词对_修改"); }
QString deleteTrigger() { return QStringLiteral("收文词对_删除"); }

// Works the old pairs out again from the old text, so each delete can use the primary key, which
// starts with 列 and 词 and not with 文档. The factor 2097152 is 2 to the 21st, the shift in
// pairCode(), and the two must stay equal. "AB" gives 65 * 2097152 + 66 = 136314946, then 66 *
// 2097152 + 0 = 138412032, where ifnull supplies the 0 past the end. A null text has no length and
// deletes nothing.
QString dropPairs()
{
    QString s;
    for (int k = 0; k < columns().size(); ++k)
        s += QStringLiteral("DELETE FROM %1 WHERE 列 = %2 AND 文档 = old.rowid AND 词 IN (SELECT "
                            "unicode(substr(old.%3, n, 1)) * 2097152 + ifnull(unicode(substr(old.%3, n + 1, 1)), 0) "
                            "FROM %4 WHERE n <= length(old.%3)); ")
                 .arg(pairTable())
                 .arg(k)
                 .arg(columns()[k], placeTable());
    return s;
}

QString makeDue() { return QStringLiteral("INSERT OR IGNORE INTO %1 (文档) VALUES (new.rowid);").arg(dueTable()); }

QString updateCondition()
{
    // "IS NOT" compares nulls as values, so a text set from or to null counts as changed.
    QStringList changed = {QStringLiteral("old.rowid IS NOT new.rowid")};
    for (const QString &c : columns())
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(c);
    return changed.join(QStringLiteral(" OR "));
}

} // namespace

bool isOwnTable(const QString &name) { return name == pairTable() || name == dueTable() || name == placeTable(); }

const QStringList &fileStatements()
{
    static const QStringList all = [] {
        QStringList s;
        s << QStringLiteral("CREATE TABLE %1 (列 INTEGER, 词 INTEGER, 文档 INTEGER, PRIMARY KEY (列, 词, 文档)) WITHOUT ROWID")
                 .arg(pairTable());
        s << QStringLiteral("CREATE TABLE %1 (文档 INTEGER PRIMARY KEY)").arg(dueTable());
        s << QStringLiteral("CREATE TABLE %1 (n INTEGER PRIMARY KEY)").arg(placeTable());
        // The recursion adds a row while n is below the limit, so the places run from 1 to 2000,
        // matching substr's count from 1.
        s << QStringLiteral("INSERT INTO %1 WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < %2) "
                            "SELECT n FROM p")
                 .arg(placeTable())
                 .arg(kPlaces);
        const QString documents = Schema::kDocuments;
        s << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(insertTrigger(), documents, makeDue());
        s << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN %4%5 END")
                 .arg(updateTrigger(), documents, updateCondition(), dropPairs(), makeDue());
        // The due mark goes too, or it could pass to a later document given the same rowid.
        s << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3DELETE FROM %4 WHERE 文档 = old.rowid; END")
                 .arg(deleteTrigger(), documents, dropPairs(), dueTable());
        return s;
    }();
    return all;
}

QStringList fileStatementsForOlderFile()
{
    // The triggers go before the tables they write to, and IF EXISTS lets an incomplete set
    // through.
    QStringList s;
    for (const QString &trigger : QStringList{insertTrigger(), updateTrigger(), deleteTrigger()})
        s << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger);
    for (const QString &table : QStringList{pairTable(), dueTable(), placeTable()})
        s << QStringLiteral("DROP TABLE IF EXISTS %1").arg(table);
    s << fileStatements();
    // Documents already in the file fired no insert trigger, so they are marked here.
    s << QStringLiteral("INSERT INTO %1 (文档) SELECT rowid FROM %2").arg(dueTable(), Schema::kDocuments);
    return s;
}

const QStringList &fileObjectNames()
{
    // A table or trigger added to fileStatements() must be named here and in the drops above.
    static const QStringList names = {pairTable(), dueTable(), placeTable(), insertTrigger(), updateTrigger(),
                                      deleteTrigger()};
    return names;
}

const QStringList &columns()
{
    // The order is stored data: 登记号 is 0 and 来源途径 is 6 in 列, so moving a name would give kept
    // pairs another column.
    static const QStringList c = {QStringLiteral("登记号"),   QStringLiteral("来文单位"), QStringLiteral("来文字号"),
                                  QStringLiteral("来文标题"), QStringLiteral("存档编号"), QStringLiteral("存档位置"),
                                  QStringLiteral("来源途径")};
    return c;
}

int columnNumber(const QString &column) { return int(columns().indexOf(column)); }

QString pairTable() { return QStringLiteral("收文词对"); }
QString dueTable() { return QStringLiteral("收文词对待算"); }

} // namespace KeywordPairs
