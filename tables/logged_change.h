#pragma once
// A change of the register together with its row of 操作日志 (records/audit_log.h):
// both are stored in one transaction, or neither is.
#include "records/audit_log.h"
#include "tables/write_result.h"

#include <functional>

class Connection;

namespace Logged {

// Whose transaction a logged write works in: one of its own, or one the caller holds
// open (laying out a new register, say), which the caller then commits.
enum class Within { OwnTransaction, CallersTransaction };

// Appends `entry` inside the transaction the caller holds open.
bool append(Connection &db, const AuditLog::Entry &entry);

// Ends the caller's open transaction after its change: commits the change with its log
// row when `written` is stored, else rolls back. The engine's text when the row or the
// commit failed.
WriteResult finish(Connection &db, WriteResult written, const AuditLog::Entry &entry);

// Opens a transaction for `write` and finishes it with `entry()` (asked once the write
// is done, so it may say what the write found).
WriteResult change(Connection &db, const std::function<WriteResult()> &write,
                   const std::function<AuditLog::Entry()> &entry);

// The same for writes that say only whether they were stored.
bool change(Connection &db, const std::function<bool()> &write, const std::function<AuditLog::Entry()> &entry,
            Within within = Within::OwnTransaction);

// Appends only the row of an event that changes nothing else (a sign-in), in a
// transaction of its own.
bool event(Connection &db, const AuditLog::Entry &entry);

} // namespace Logged
