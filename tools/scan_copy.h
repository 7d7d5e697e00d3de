#pragma once
// A register moved onto a server brings its scans: the file of every stored path
// (存放路径) that the moved documents name, read from the attachment folder of the
// register the moved file belongs to and kept on the server under that stored path.
#include <QString>
#include <QStringList>

class Connection;

namespace ScanCopy {

struct Result {
    int copied = 0;
    QStringList missing; // stored paths whose file the folder does not hold
};

// The attachment folder of the register `databaseFile` belongs to: file/ beside its
// data/ folder (our own register folder, or an old program folder with data\sw.mdb),
// else file/ beside the file itself.
QString folderOf(const QString &databaseFile);

// Copies into the register reached through `db` (which keeps its files with its rows)
// the file of every stored path its documents name, from `folder`, inside the
// caller's transaction. False, with the reason in `error`, when a file that is there
// could not be read or stored; missing files are counted in `result`, not failures.
bool copyInto(Connection &db, const QString &folder, Result *result, QString *error);

} // namespace ScanCopy
