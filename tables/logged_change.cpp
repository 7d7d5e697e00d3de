#include "tables/logged_change.h"

#include "records/connection.h"

namespace Logged {

bool append(Connection &db, const AuditLog::Entry &entry) { return AuditLog::append(*db.engine(), entry); }

WriteResult finish(Connection &db, WriteResult written, const AuditLog::Entry &entry)
{
    if (written && append(db, entry) && db.commit())
        return written;
    if (written)
        written = WriteResult::refused(db.lastError());
    db.rollback();
    return written;
}

WriteResult change(Connection &db, const std::function<WriteResult()> &write,
                   const std::function<AuditLog::Entry()> &entry)
{
    // The write lock at once: a change reads its row before it writes it and the log's
    // end before it appends, and two such transactions of a file that both only read
    // first could not both go on to write.
    if (!db.beginLocked(AuditLog::table()))
        return WriteResult::refused(db.lastError());
    const WriteResult written = write();
    if (!written) {
        db.rollback();
        return written;
    }
    return finish(db, written, entry());
}

bool change(Connection &db, const std::function<bool()> &write, const std::function<AuditLog::Entry()> &entry,
            Within within)
{
    if (within == Within::CallersTransaction)
        return write() && append(db, entry());
    return bool(change(
        db, [&] { return write() ? WriteResult::stored() : WriteResult::refused(db.lastError()); }, entry));
}

bool event(Connection &db, const AuditLog::Entry &entry)
{
    return change(db, [] { return true; }, [&] { return entry; });
}

} // namespace Logged
