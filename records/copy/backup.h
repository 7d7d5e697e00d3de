#pragma once
// A copy of the database file taken while the program has it open.
#include <QString>

#include <functional>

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

// The same backup of the register `source` is connected to, wherever it is kept: a
// new encrypted file with the layout of the program's own database file, encrypted
// with `password`, holding every row of the five tables as one consistent state of
// the register. Written beside the target and renamed into place when complete;
// SourceUnreadable when the register cannot be read at all.
Result copy(Connection &source, const QString &password, const QString &target);

// For the engines: writes a new file through `write`, which is given a free name beside
// `target` to create it at, and puts the file at the target when `write` is Done; no
// file is left behind otherwise.
Result writeBeside(const QString &target, const std::function<Result(const QString &partial)> &write);

} // namespace Backup
