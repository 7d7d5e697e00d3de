#pragma once
// Worksheet 1 of an .xlsx, streamed from the archive with QXmlStreamReader.
#include "importer/workbook.h"
#include "importer/xlsx_parts.h"
#include "importer/zip_part.h"

class XlsxWorkbook : public Spreadsheet::Workbook {
public:
    // Reads the workbook's layout, strings and styles and passes once over the sheet
    // to find its used range.
    static Spreadsheet::Opened open(const QString &path, const Spreadsheet::Limits &limits);

    Spreadsheet::UsedRange usedRange() const override { return range_; }
    bool readRows(int firstRow, int lastRow, const Spreadsheet::RowVisitor &visit) override;
    Spreadsheet::Problem problem() const override { return problem_; }

private:
    explicit XlsxWorkbook(const Spreadsheet::Limits &limits) : limits_(limits) {}
    Spreadsheet::Problem load(const QString &path);
    // Walks the sheet's cells; `visit` is called for each finished row.
    bool walk(int firstRow, int lastRow, bool wantText, const Spreadsheet::RowVisitor &visit);

    Spreadsheet::Limits limits_;
    ZipArchive archive_;
    Xlsx::Layout layout_;
    Xlsx::SharedStrings strings_;
    Xlsx::DateStyles styles_;
    Spreadsheet::UsedRange range_;
    Spreadsheet::Problem problem_ = Spreadsheet::Problem::None;
};
