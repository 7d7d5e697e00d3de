#pragma once
// Writes .xls workbooks (BIFF8 in a compound file) of one worksheet for tests and
// benchmarks: what freexl and LibreOffice need to read one and no more. Texts go into
// the shared-string table, which goes on in CONTINUE records as it grows; whole numbers
// that fit become RK cells, other numbers NUMBER cells, dates NUMBER cells in a
// yyyy-mm-dd format. The compound file has 512-byte sectors, the workbook stream in
// regular sectors and as many FAT sectors (listed in DIFAT sectors past the header's
// 109) as its size needs.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace XlsWriter {

// Row i (0-based) of the sheet is row(i): for each column from the first, a QString,
// a number (int, qint64, double...) or a QDate; a null QVariant or an empty text
// leaves the cell empty.
struct Sheet {
    QString name = QStringLiteral("Sheet1");
    qint64 rowCount = 0;
    std::function<QVariantList(qint64)> row;
};

// Writes `path`; false when it could not be written or the sheet holds what this
// writer does not: more than 65,536 rows or 256 columns, a text of more than 4,096
// characters, a date before 1900, a number that is not finite, a value of another type.
bool write(const QString &path, const Sheet &sheet);

// A sheet whose rows are all given.
Sheet sheet(const QList<QVariantList> &rows, const QString &name = QStringLiteral("Sheet1"));

} // namespace XlsWriter
