#pragma once
// An Access (Jet 3 or Jet 4) database file, read and never written, through libmdb:
// its tables, each table's columns with the type codes the restore copies by (as ADO
// numbers them), and its rows. Text comes back exact (Jet 4 UCS-2, plain or in its
// compressed form; Jet 3 in code page 936), dates in the register's one stored form,
// long values whole, nulls as nulls. Only records/ uses this.
#include "records/copy/jet_header.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace records {

class JetRows;

class JetSource {
public:
    enum class Problem {
        None,
        NotJet,            // no Access database of Jet 3 or 4
        WrongPassword,     // its header carries another database password
        Encoded,           // its pages are encoded and libmdb cannot read them
        Damaged,           // cut off or damaged: a page, a row or a value does not read
        UnknownColumnType, // a column of a type no Access version writes
        InvalidText,       // text that is not valid in its code page
    };

    struct Column {
        QString name;
        int type = 0; // the ADO code; 0 for a type of no known kind
    };

    JetSource();
    ~JetSource();
    JetSource(const JetSource &) = delete;
    JetSource &operator=(const JetSource &) = delete;

    // Reads the header and the list of tables. A password in the header must equal
    // `password`; a file without one opens with any.
    Problem open(const QString &path, const QString &password);

    // The user tables, in the order of the file's catalog.
    QStringList tables() const { return tables_; }
    // The columns of `table` in the table's order; empty when there is no such table.
    QList<Column> columns(const QString &table) const;
    // The number of rows the table's definition states.
    qint64 rowCount(const QString &table) const;
    // A reader of the rows of `table`, with a handle of its own on the file, so that
    // several readers may be open at once; null when there is no such table.
    std::unique_ptr<JetRows> rows(const QString &table) const;

    // Reads every value of every row of `table`; the problem met, if any.
    Problem readAll(const QString &table) const;

private:
    QString path_;
    JetHeader::Info header_;
    qint64 pages_ = 0;
    QStringList tables_;
    QList<QList<Column>> columns_;
    QList<qint64> rowCounts_;
};

// The rows of one table, one at a time, in the order libmdb finds them.
class JetRows {
public:
    ~JetRows();
    JetRows(const JetRows &) = delete;
    JetRows &operator=(const JetRows &) = delete;

    // Moves to the next row; false at the end, or when a problem was met.
    bool next();
    // A value of the current row: null, qint64 (whole numbers, Yes/No as 1 or 0),
    // double, QString (text, and dates in the stored form) or QByteArray.
    QVariant value(int column);
    // What stopped the reading, or made a value unreadable (then null is returned).
    JetSource::Problem problem() const { return problem_; }
    int columnCount() const;
    // 1 for the first row read.
    qint64 rowNumber() const { return read_; }

private:
    friend class JetSource;
    struct Handle;
    JetRows(std::unique_ptr<Handle> handle, JetHeader::Version version, qint64 pages);
    bool crackCurrentRow();
    QVariant fail(JetSource::Problem p);
    bool longValue(const uchar *p, int n, QByteArray *out);
    QVariant textValue(const uchar *p, int n);

    std::unique_ptr<Handle> h_;
    JetHeader::Version version_;
    qint64 pages_;
    qint64 read_ = 0;
    bool ended_ = false;
    JetSource::Problem problem_ = JetSource::Problem::None;
};

} // namespace records
