/*
 * Finds the stored paths that documents name but that have no reading, and keeps, drops and looks
 * up the readings. due() and dueCount() share one FROM clause, so they agree on which paths are
 * due. keep() goes through forget() before it inserts, inside one transaction.
 */
#include "records/scan_texts.h"

#include "records/connection.h"
#include "records/engine.h"
#include "records/text/sql_text.h"

namespace ScanTexts {

namespace {

// Both engines read these statements as written; values are bound as $1, $2, … in order.
const QString kDuePaths = QStringLiteral(
    "FROM 收文登记表 WHERE 存放路径 <> '' AND 存放路径 NOT IN (SELECT 存放路径 FROM 收文附件文字)");

std::optional<qint64> single(Connection &db, const QString &sql)
{
    auto st = db.engine()->prepare(sql);
    if (!st || !st->step())
        return std::nullopt;
    return st->value(0).toLongLong();
}

} // namespace

QStringList due(Connection &db, int most)
{
    QStringList paths;
    // Grouping gives a path that several documents share once, ranked by its highest 登记号. A failed
    // step ends the loop, and the paths read so far are returned.
    auto st = db.engine()->prepare(QStringLiteral("SELECT 存放路径 ") + kDuePaths +
                                   QStringLiteral(" GROUP BY 存放路径 ORDER BY MAX(登记号) DESC LIMIT %1").arg(most));
    while (st && st->step())
        paths << st->value(0).toString();
    return paths;
}

std::optional<int> dueCount(Connection &db)
{
    const auto n = single(db, QStringLiteral("SELECT COUNT(DISTINCT 存放路径) ") + kDuePaths);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

bool keep(Connection &db, const Reading &r)
{
    if (!db.begin())
        return false;
    // The delete must come first: the unique index on 存放路径 would refuse a second row for the path.
    const bool kept = forget(db, r.storedPath) &&
                      db.engine()->run(QStringLiteral("INSERT INTO 收文附件文字 (存放路径, 状态, 页数, 大小, 文字, 读取时间) "
                                                      "VALUES ($1, $2, $3, $4, $5, $6)"),
                                       {r.storedPath, int(r.state), r.pages, r.size, r.text, r.readAt});
    return kept ? db.commit() : (db.rollback(), false);
}

bool forget(Connection &db, const QString &storedPath)
{
    // In a savepoint of the caller's transaction, when one is open: a register laid out
    // before the table (and not yet completed) fails here without undoing it.
    records::Engine *e = db.engine();
    const QString name = QStringLiteral("velmora_scan_text");
    const QString sql = QStringLiteral("DELETE FROM 收文附件文字 WHERE 存放路径 = $1");
    if (!e->savepoint(name))
        return e->run(sql, {storedPath});
    if (e->run(sql, {storedPath}))
        return e->release(name);
    // Rolling back to a savepoint leaves it open, so it is released as well.
    e->rollbackTo(name);
    e->release(name);
    return false;
}

std::optional<Reading> find(Connection &db, const QString &storedPath)
{
    auto st = db.engine()->prepare(
        QStringLiteral("SELECT 状态, 页数, 大小, 文字, 读取时间 FROM 收文附件文字 WHERE 存放路径 = ") +
        SqlText::quoted(storedPath));
    if (!st || !st->step())
        return std::nullopt;
    Reading r;
    r.storedPath = storedPath;
    // The column holds the enum's own numbers, so renumbering State would change what kept rows
    // mean.
    r.state = ScanTextTable::State(st->value(0).toInt());
    r.pages = st->value(1).toInt();
    r.size = st->value(2).toLongLong();
    r.text = st->value(3).toString();
    r.readAt = st->value(4).toString();
    return r;
}

QString searchCondition(const QString &qualifier, const QString &like, const QString &escapedKeyword)
{
    // `like` brings the opening quote and this line the closing one: "A.", " like '%" and 通知 end
    // in 文字 like '%通知%'). The keyword must arrive escaped.
    return qualifier + QStringLiteral("存放路径 in (select 存放路径 from 收文附件文字 where 文字") + like +
           escapedKeyword + QStringLiteral("%')");
}

} // namespace ScanTexts
