/*
 * Reads, adds and renames rows of 来文单位信息表. The reads open a Recordset on the caller's connection,
 * while add and rename go through Logged::change, whose first lambda writes the row and whose
 * second describes it with unitEntry. Ids arrive as text, so load and rename test them with
 * isNumber before byId builds a statement.
 */
#include "tables/sender_units.h"

#include "records/recordset.h"
#include "tables/logged_change.h"

namespace SenderUnits {

namespace {

bool isNumber(const QString &id)
{
    bool ok = false;
    id.toLongLong(&ok);
    return ok && !id.trimmed().isEmpty();
}

// Puts the parsed number into the statement, not the caller's text: "007" becomes 7.
QString byId(const QString &id)
{
    return QStringLiteral("select * from 来文单位信息表 where 单位编号=") + QString::number(id.toLongLong());
}

// A unit's row of the log: its name from `before` to `after`.
AuditLog::Entry unitEntry(const QString &name, const QString &before, const QString &after)
{
    return {AuditLog::Kind::SenderUnit, name,
            AuditLog::differences({{QStringLiteral("单位名称"), before}}, {{QStringLiteral("单位名称"), after}})};
}

} // namespace

QString listQuery() { return QStringLiteral("select * from 来文单位信息表"); }

bool load(Connection &db, const QString &id, SenderUnit &out)
{
    if (!isNumber(id))
        return false;
    Recordset rs;
    rs.bind(&db);
    rs.open(byId(id));
    const bool found = rs.recordCount() > 0;
    if (found)
        out = {id, rs.text("单位名称")};
    rs.close();
    return found;
}

bool add(Connection &db, const SenderUnit &unit)
{
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(listQuery());
        rs.addNew();
        rs.setText("单位名称", unit.name);
        const bool ok = rs.update();
        rs.close();
        return ok;
    };
    // An empty name before the change marks the unit as new in the log.
    return Logged::change(db, write, [&] { return unitEntry(unit.name, {}, unit.name); });
}

bool rename(Connection &db, const SenderUnit &unit)
{
    if (!isNumber(unit.id))
        return false;
    QString was;
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(byId(unit.id));
        // Without a matching row `ok` stays false and nothing is set, so the caller gets false.
        bool ok = rs.recordCount() > 0;
        if (ok) {
            was = rs.text("单位名称");
            rs.setText("单位名称", unit.name);
            ok = rs.update();
        }
        rs.close();
        return ok;
    };
    // The entry is asked for after the write, when `was` already holds the stored name; both
    // lambdas therefore capture it by reference.
    return Logged::change(db, write, [&] { return unitEntry(was, was, unit.name); });
}

QStringList namesByName(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    QStringList out;
    rs.open(QStringLiteral("select * from 来文单位信息表 order by 单位名称"));
    rs.moveFirst();
    for (int i = rs.recordCount(); i > 0; --i, rs.moveNext())
        out << rs.text("单位名称");
    rs.close();
    return out;
}

} // namespace SenderUnits
