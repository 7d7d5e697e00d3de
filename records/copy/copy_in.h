#pragma once
// The receiving side of a restore, made by the engine of the register that receives
// it (Engine::copyIn): where the source is read, how the tables are locked, emptied
// and filled, and how their numbering is set after. The restore drives both engines'
// sides alike (Restore::copyInto). Only records/ uses this.
#include "records/audit_log.h"
#include "records/copy/restore.h"

namespace records {
class FileHandle;
}

namespace Restore {

namespace Source {
class Attached;
}

class CopyIn {
public:
    virtual ~CopyIn() = default;
    // Makes ready the handle the source is attached to; the status why not otherwise.
    virtual Outcome open() = 0;
    // The handle the source file is attached to and read through.
    virtual records::FileHandle &reader() = 0;
    // Keeps every other writer off `tables` until the copy ends (and opens what the
    // copy runs in); the status why not otherwise.
    virtual Outcome lockTables(const QStringList &tables) = 0;
    virtual bool empty(const QString &table) = 0;
    // Fills the emptied table tableOrder()[index] from the same table of the source,
    // telling `progress` how far it got.
    virtual bool fill(int index, Source::Attached &source, const Progress &progress) = 0;
    // New rows of `table` are numbered past the greatest number stored.
    virtual bool setNumbering(const QString &table) = 0;
    // Ends the copy, kept when `keep`, undone otherwise; false when keeping failed
    // (the copy is then undone).
    virtual bool finish(bool keep) = 0;
    // Appends the copy's own row to the register's log of changes (which the copy keeps),
    // inside the copy's transaction.
    virtual bool log(const AuditLog::Entry &entry) = 0;
};

} // namespace Restore
