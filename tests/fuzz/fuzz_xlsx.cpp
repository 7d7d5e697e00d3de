// .xlsx through the reader Tablift opens workbooks with (recognised by content, as
// the import does), then its used range and every row. xlsx_mutator.cpp mutates the
// parts inside the archive as well as the archive itself.
#include "importer/workbook.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/read_workbook.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A compound file goes to the .xls reader's child process; fuzz_xls reads those.
    if (size >= 8 && std::memcmp(data, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) == 0)
        return 0;
    // The guards against inflation stay on, lowered so that one input costs little:
    // a part is refused past 64 MB, or past 1 MB when it inflates a hundredfold.
    Spreadsheet::Limits limits;
    limits.maxPartBytes = qint64(64) << 20;
    limits.ratioCheckedFrom = qint64(1) << 20;
    const Spreadsheet::Opened opened = Spreadsheet::open(FuzzFile::write(data, size, "input.xlsx"), limits);
    if (opened.workbook)
        FuzzFile::readEverything(*opened.workbook);
    else if (opened.problem == Spreadsheet::Problem::None)
        FuzzFile::broken("no workbook and no problem");
    return 0;
}
