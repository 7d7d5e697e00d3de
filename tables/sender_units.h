#pragma once
// 来文单位信息表: the sender units offered when a document is registered. Every
// function works on the caller's connection and closes what it opens.
#include <QString>
#include <QStringList>

class Connection;

namespace SenderUnits {

struct SenderUnit {
    QString id;   // 单位编号 as text; empty for a unit not yet stored
    QString name; // 单位名称
};

// The statement the unit grid shows (in the table's order; the pickers sort by name).
QString listQuery();

// The unit numbered `id`; false when there is no such unit.
bool load(Connection &db, const QString &id, SenderUnit &out);

// Every 单位名称, sorted by name as the pickers offer them.
QStringList namesByName(Connection &db);

// Adds a unit under `unit.name` (its id is given by the table). Empty and repeated
// names are allowed.
bool add(Connection &db, const SenderUnit &unit);

// Renames the unit numbered `unit.id` to `unit.name`; false when there is none or the
// write failed.
bool rename(Connection &db, const SenderUnit &unit);

} // namespace SenderUnits
