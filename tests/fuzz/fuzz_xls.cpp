// .xls through the reader Tablift hands compound files to (freexl, with our check of
// the file's lengths first), then its used range and every row.
#include "importer/xls_workbook.h"
#include "tests/fuzz/fuzz_file.h"
#include "tests/fuzz/read_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Spreadsheet::Opened opened = XlsWorkbook::open(FuzzFile::write(data, size, "input.xls"));
    if (opened.workbook)
        FuzzFile::readEverything(*opened.workbook);
    else if (opened.problem == Spreadsheet::Problem::None)
        FuzzFile::broken("no workbook and no problem");
    return 0;
}
