#pragma once
// Moving an existing register (one of our own database files, or an office's old
// Access file) into a new one: the reasons a copy is refused, in the words the
// command line gives, and a new database file filled from the old one.
#include "records/copy/restore.h"

#include <QString>

namespace RegisterCopy {

// Why copying `file` was refused or failed; empty when it was done.
QString failure(const Restore::Outcome &o, const QString &file);

// Writes the new database file `path` (encrypted with `password`) with the layout of
// the shipped one and every row of `file`, by the restore's value rules. Never touches
// an existing `path`; the file is made beside it and put in place only when complete,
// so a failure leaves nothing. False with the reason in `error`.
bool createFile(const QString &path, const QString &file, const QString &password, QString *error);

} // namespace RegisterCopy
