#pragma once
// Worksheet 1 of an .xls read apart from Tablift: a child process (velmora-xls-reader)
// opens the workbook through freexl, which was never made safe against damaged files,
// and answers requests for rows for as long as the workbook is open. A child that
// crashes, hangs or runs out of memory reads as a damaged workbook.
#include "importer/workbook.h"

#include <memory>

namespace Isolation {
class ChildProcess;
}

class XlsApartWorkbook : public Spreadsheet::Workbook {
public:
    static Spreadsheet::Opened open(const QString &path);
    ~XlsApartWorkbook() override;

    Spreadsheet::UsedRange usedRange() const override { return range_; }
    bool readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit) override;
    Spreadsheet::Problem problem() const override { return problem_; }

private:
    XlsApartWorkbook();
    bool fail();

    std::unique_ptr<Isolation::ChildProcess> child_;
    Spreadsheet::UsedRange range_;
    Spreadsheet::Problem problem_ = Spreadsheet::Problem::None;
};

// The helper program's own work: opens the .xls at `path`, says how that went and the
// used range, then answers each request "first last" on its standard input with the
// rows. Its exit code.
int serveXlsRequests(const QString &path);
