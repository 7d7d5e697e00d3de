#pragma once
// The words read from each attached scan, kept beside the documents in a table of the
// engine's own (no window, copy or import lists it as a table of the register): one row
// per stored path (存放路径) once its file has been read, with how the reading ended.
// A stored path that documents name and that has no row is due to be read.
#include <QString>
#include <QStringList>

namespace ScanTextTable {

QString name();
// How a reading ended, as kept in the column 状态.
enum class State { Read = 1, ReadCut = 2, Unreadable = 3, TooLarge = 4 };

// The statements that lay the table and its key out; alike on both engines.
QStringList statements();
QString indexStatement();
// The statements a register needs that holds these tables and indexes.
QStringList missing(const QStringList &tables, const QStringList &indexes);
bool isOwnTable(const QString &table);

} // namespace ScanTextTable
