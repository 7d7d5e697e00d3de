#pragma once
// The source file of a restore, whichever format it has, made readable as the tables
// of one schema on a handle: one of the register's own files attached with the
// database password, or an Access file whose tables libmdb reads. The copy statements
// and value rules then read both alike. Only records/ uses this.
#include "records/copy/restore.h"

#include <memory>

namespace records {
class FileHandle;
class JetReader;
} // namespace records

namespace Restore::Source {

// The schema the source's tables are read from.
const QString &schema();

// True when the file at `path` is an Access (Jet 3/4) database, by its first bytes.
bool isAccessFile(const QString &path);

// The checks of an Access source (Restore::checkSource): it opens, carries no other
// password, holds the five tables with columns of known types, and every value of
// every row of them reads.
Outcome checkAccessFile(const QString &path, const QString &password);

class Attached {
public:
    Attached();
    ~Attached();
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

    // Makes the source's tables readable as schema().<table> on `db`: SourceUnreadable
    // (or the Access file's own problem) when that fails.
    Outcome attach(records::FileHandle &db, const QString &path, const QString &password);
    void detach(records::FileHandle &db);
    // The rows of the attached source's `table`: for an Access file what its checked
    // definition states, so the engine need not read the table once more to count.
    qint64 rowCount(records::FileHandle &db, const QString &table);

private:
    std::unique_ptr<records::JetReader> access_;
};

} // namespace Restore::Source
