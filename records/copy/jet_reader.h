#pragma once
// An Access file read apart from the program: the same questions as JetSource, each
// answered by a child process (velmora-jet-reader) that runs JetSource on the file,
// so that a file which crashes libmdb, hangs it or exhausts its memory ends only the
// child. Such an end reads as a damaged file. Only records/ uses this.
#include "records/copy/jet_source.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace Isolation {
class ChildProcess;
}

namespace records {

class JetReaderRows;

class JetReader {
public:
    using Problem = JetSource::Problem;
    using Column = JetSource::Column;

    Problem open(const QString &path, const QString &password);
    QStringList tables() const { return tables_; }
    QList<Column> columns(const QString &table) const;
    qint64 rowCount(const QString &table) const;
    // The rows of `table`, read by a child of their own; null when there is no such
    // table or no child could be started.
    std::unique_ptr<JetReaderRows> rows(const QString &table) const;
    // Reads every value of every row of `table` in a child; the problem met, if any.
    Problem readAll(const QString &table) const;

private:
    QString path_;
    QString password_;
    QStringList tables_;
    QList<QList<Column>> columns_;
    QList<qint64> rowCounts_;
};

class JetReaderRows {
public:
    ~JetReaderRows();
    JetReaderRows(const JetReaderRows &) = delete;
    JetReaderRows &operator=(const JetReaderRows &) = delete;

    bool next();
    QVariant value(int column) const { return row_.value(column); }
    JetSource::Problem problem() const { return problem_; }
    int columnCount() const { return columns_; }
    qint64 rowNumber() const { return read_; }

private:
    friend class JetReader;
    JetReaderRows(std::unique_ptr<Isolation::ChildProcess> child, int columns);
    bool fail(JetSource::Problem p);

    std::unique_ptr<Isolation::ChildProcess> child_;
    int columns_;
    QVariantList row_;
    qint64 read_ = 0;
    bool ended_ = false;
    JetSource::Problem problem_ = JetSource::Problem::None;
};

// The helper program's own work: answers one request on its standard output.
// Arguments: open|check|rows, the file, and for check and rows the table; the
// password comes on the standard input. Its exit code.
int serveJetRequest(const QStringList &arguments);

} // namespace records
