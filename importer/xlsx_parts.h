#pragma once
// The parts of an .xlsx that say where worksheet 1 is and how to read its cells: the
// package relationships, the workbook, the shared strings and the cell styles.
#include "importer/workbook.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class ZipArchive;

namespace Xlsx {

// Where the parts of the workbook are.
struct Layout {
    QString workbook;      // xl/workbook.xml
    QString firstSheet;    // the part of the first worksheet in tab order
    QString sharedStrings; // empty when the workbook has none
    QString styles;        // empty when the workbook has none
    bool system1904 = false;
};
Spreadsheet::Problem readLayout(const ZipArchive &archive, const Spreadsheet::Limits &limits, Layout *out);

// The shared strings, kept as one block of UTF-8 with an offset per string, so a large
// table of strings costs little more than its text.
class SharedStrings {
public:
    Spreadsheet::Problem read(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits);
    int size() const { return int(offsets_.size()) - 1; }
    QString at(int i) const;

private:
    QByteArray text_;
    QVector<qint64> offsets_{0};
};

// For each cell style, whether it shows numbers as dates.
class DateStyles {
public:
    Spreadsheet::Problem read(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits);
    bool isDate(int style) const { return style >= 0 && style < dates_.size() && dates_[style]; }

private:
    QVector<bool> dates_;
};

} // namespace Xlsx
