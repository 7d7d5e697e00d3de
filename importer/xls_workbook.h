/*
 * Opens an .xls that passed XlsCheck, scans its cells once for the used range, then hands rows
 * that hold values to a visitor.
 */
#pragma once
// Worksheet 1 of an .xls (Excel 97-2003), read through freexl.
#include "importer/workbook.h"

class XlsWorkbook : public Spreadsheet::Workbook {
public:
    static Spreadsheet::Opened open(const QString &path);
    ~XlsWorkbook() override;

    Spreadsheet::UsedRange usedRange() const override { return range_; }
    bool readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit) override;
    Spreadsheet::Problem problem() const override { return Spreadsheet::Problem::None; }

private:
    XlsWorkbook() = default;
    bool cellText(int row, int column, QString *text) const;
    void findUsedRange();

    // Owned; the destructor closes it unless it is null.
    const void *handle_ = nullptr;
    // Size as freexl reports it, while range_ is 1-based and spans just the cells with a value.
    unsigned rows_ = 0;
    unsigned short columns_ = 0;
    Spreadsheet::UsedRange range_;
};
