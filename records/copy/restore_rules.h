#pragma once
// The value rules every restore follows, whichever engine receives the rows: which
// columns of a source table are copied, and how each value is read from the source
// file. Only records/ uses this.
#include <QList>
#include <QString>
#include <QStringList>

namespace records {
class FileHandle;
}

namespace Restore::Rules {

struct CopiedColumn {
    QString name;  // the column's name, in the source and in the target alike
    QString value; // the source expression that reads it
    int type = 0;  // the type code of the source column
};

// The columns of `targetColumns` that the source table `schema`.`table` has, in the
// target's order, each read by the type of its source column: text as text, numbers
// as numbers, dates in their stored form, 32-bit integers, bytes, booleans as -1/0; a
// column of another type is left to the target's default. A 用户密码 that is no hash
// is read as the hash of its text (velmora_password(), see installPasswordRule).
QList<CopiedColumn> matchedColumns(records::FileHandle &db, const QString &schema, const QString &table,
                                   const QStringList &targetColumns);

// Makes velmora_password() known on the handle the source is read through.
void installPasswordRule(records::FileHandle &db);

} // namespace Restore::Rules
