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
    // A file's write lock at once: a change reads its row before it writes it and the
    // log's end before it appends, and two such transactions of a file that both only
    // read first could not both go on to write. On a server the rows lock themselves
    // and the appenders take their turn at the log's end.
    const bool onServer = db.engine()->file().isEmpty();
    if (!(onServer ? db.begin() : db.beginLocked(AuditLog::table())))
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
