#pragma once
// 来文单位信息表: the sender units offered when a document is registered.
#include <QString>
#include <QStringList>

class Recordset;

namespace SenderUnits {

// The statement the unit grid shows (in the table's order; the pickers sort by name).
QString listQuery();

// The 单位名称 of the unit numbered `id` (its 单位编号 as text); false when there is
// no such unit.
bool load(Recordset &rs, const QString &id, QString &name);

// Every 单位名称, sorted by name as the pickers offer them.
QStringList namesByName(Recordset &rs);
// Adds a unit. Empty and repeated names are allowed.
bool add(Recordset &rs, const QString &name);

// Renames the unit numbered `id`; false when there is none or the write failed.
bool rename(Recordset &rs, const QString &id, const QString &name);

} // namespace SenderUnits
