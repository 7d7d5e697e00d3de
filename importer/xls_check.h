#pragma once
// A strict look at an .xls file before freexl reads it. freexl trusts the lengths it
// finds in the compound file and in the workbook's records, and reads past its buffers
// when they lie; this reads the same structures the way freexl will, checking every
// length first, so that such a file is refused instead.
#include "importer/workbook.h"

namespace XlsCheck {

// None when freexl may read the file at `path` (even when it then finds no workbook
// stream, which it reports itself); Damaged when a length, sector number or chain is
// inconsistent; Protected when the workbook's records are encrypted, which freexl would
// parse as plain ones; NotWorkbook when the file is no compound file at all.
Spreadsheet::Problem check(const QString &path);

} // namespace XlsCheck
