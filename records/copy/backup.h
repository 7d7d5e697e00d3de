#pragma once
// A copy of the database file taken while the program has it open.
#include <QString>

class Connection;

namespace Backup {

enum class Result {
    Done,
    SourceUnreadable, // the database file cannot be opened with the password
    SourceDamaged,    // the database file fails the check of its whole structure
    TargetUnwritable, // nothing can be written in the target's folder
    CopyFailed,       // the copy itself failed; no file was left at the target
};

// Copies the database at `source` (opened with `password`) to `target`, encrypted with
// the same password. The rows are read inside one read transaction, so the copy is
// consistent even while other connections write; the copy is written beside the target
// and renamed into place only when complete, so a failed copy leaves no half file and
// an existing target stays as it was. The whole source is checked first: a damaged file
// is not copied, so a backup never looks sound when it is not.
Result copyDatabase(const QString &source, const QString &password, const QString &target);

// The same backup of the register kept on the server `server` is connected to: a new
// encrypted file with the layout of the program's own database file, encrypted with
// `password`, holding every row of the five tables as one snapshot of the server
// read in one read-only transaction. Written beside the target and renamed into
// place when complete; SourceUnreadable when the server cannot be read at all.
Result copyServer(Connection &server, const QString &password, const QString &target);

} // namespace Backup
