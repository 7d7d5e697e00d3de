/*
 * Imports worksheet rows as database records inside one transaction. The run checks the table and
 * field names against the catalogue, maps sheet columns to fields, begins the transaction and then
 * lets the workbook push rows through a lambda into the row writer. An empty error text means
 * success throughout; the first non-empty one ends the loop and leads to a rollback. The log entry
 * is written before the commit, so success is reported only after both went through.
 */
#include "importer/import_run.h"

#include "importer/table_catalogue.h"
#include "records/audit_log.h"
#include "records/ado_types.h"
#include "records/connection.h"
#include "records/text/field_text.h"
#include "records/copy/row_appender.h"

#include <QHash>
#include <QVector>

namespace ImportRun {

namespace {

// Ends the messages of failures after the transaction began; earlier refusals go without it.
const QString kNothingStored = QStringLiteral("导入已撤销，数据库中没有存入任何数据。");

// Where one sheet column goes; a field of -1 makes the writer skip the column.
struct Target {
    int field = -1; // index in the recordset
    int type = 0;   // ADO type code
};

// Writes one worksheet row into a new record; an empty message when it was stored.
class RowWriter {
public:
    // Keeps references only, so the job and the targets must outlive the writer.
    RowWriter(Connection &connection, RowAppender &records, const Job &job, const QVector<Target> &targets)
        : connection_(connection), records_(records), job_(job), targets_(targets) {}

    QString store(int row, const Spreadsheet::Row &cells)
    {
        records_.addNew();
        for (const Spreadsheet::Cell &cell : cells) {
            // Targets count from the used range's first column: with firstColumn 3, a cell in
            // column 5 gives k = 2.
            const int k = cell.column - job_.firstColumn;
            if (k < 0 || k >= targets_.size() || targets_[k].field < 0)
                continue;
            // A cell of nothing but blanks ends up empty here and leaves its field unset.
            const QString value = withoutBlanks(cell.text);
            if (value.isEmpty())
                continue;
            const Target &t = targets_[k];
            // A date keeps one blank between day and time; every other value is read
            // with its blanks removed.
            const bool isDate = t.type == AdoType::Date || t.type == AdoType::Timestamp;
            QVariant converted;
            if (!FieldText::toValue(t.type, isDate ? cell.text.simplified() : value, &converted))
                return QStringLiteral("EXCEL表格第%1行“%2”列的值“%3”不是%4，不能存入字段“%2”。\n")
                           .arg(row)
                           .arg(job_.columnNames[k], cell.text, FieldText::kindName(t.type)) +
                       kNothingStored;
            records_.setValue(t.field, converted);
        }
        if (!records_.update())
            return QStringLiteral("EXCEL表格第%1行的数据未能存入数据库（%2）。\n").arg(row).arg(connection_.lastError()) +
                   kNothingStored;
        return {};
    }

private:
    Connection &connection_;
    RowAppender &records_;
    const Job &job_;
    const QVector<Target> &targets_;
};

// Which field each column of the used range writes, or -1; an error text when a name
// is not a field of the table.
QString mapColumns(const RowAppender &records, const QStringList &fields, const Job &job, QVector<Target> *targets)
{
    targets->fill(Target{}, job.columnNames.size());
    // Every name is checked before any column is mapped, so the index lookup below meets only
    // catalogued fields.
    for (const QString &name : job.names)
        if (!fields.contains(name))
            return QStringLiteral("数据库表“%1”中没有字段“%2”。").arg(job.table, name);
    for (int k = 0; k < job.columnNames.size(); ++k) {
        if (!job.names.contains(job.columnNames[k]))
            continue;
        const int field = records.fieldIndex(job.columnNames[k]);
        (*targets)[k] = {field, records.fieldType(field)};
    }
    return {};
}

// Callers build the message first, so a lastError() in it is read before the rollback.
Result failed(Connection &connection, const QString &message)
{
    connection.rollback();
    return {false, 0, message};
}

} // namespace

QString successText() { return QStringLiteral("恭喜，指定的EXCEL表格数据已成功导入到系统数据库中！"); }

QString stoppedText() { return QStringLiteral("导入已停止。\n") + kNothingStored; }

QString withoutBlanks(const QString &text)
{
    QString s = text;
    s.remove(QChar(u' '));
    s.remove(QChar(0x3000));
    return s;
}

Result run(Spreadsheet::Workbook &workbook, Connection &connection, const Job &job, const Progress &progress)
{
    // The table and its fields are taken from the database's own catalogue only.
    const QStringList fields = TableCatalogue::fieldsOf(connection, job.table);
    // Stops an unlisted table name before the appender receives it.
    if (fields.isEmpty())
        return {false, 0, QStringLiteral("数据库中没有可以导入数据的表“%1”。").arg(job.table)};
    RowAppender records(connection, job.table);
    QVector<Target> targets;
    if (const QString e = mapColumns(records, fields, job, &targets); !e.isEmpty())
        return {false, 0, e};
    // Returns up to this point need no rollback, as no transaction is open yet.
    if (!connection.begin())
        return {false, 0, QStringLiteral("数据库无法开始导入（%1）。").arg(connection.lastError())};

    RowWriter writer(connection, records, job, targets);
    QString error;
    // The next row to store, shared by all calls of the lambda, so no row is stored twice or
    // skipped.
    int next = job.headerRow + 1;
    // A row none of whose cells holds a value still stores a record with no field set.
    auto storeUpTo = [&](int row, const Spreadsheet::Row &cells) {
        // The reader passes over rows without cells, so the gap is filled here: with next at 2 and
        // a visit for row 4, rows 2 and 3 are stored empty, then row 4 with its cells.
        for (; next <= row && error.isEmpty(); ++next) {
            error = writer.store(next, next == row ? cells : Spreadsheet::Row{});
            // With headerRow 2, storing row 3 reports 1. A stop asked for after the last row still
            // undoes everything.
            if (error.isEmpty() && progress && !progress(next - job.headerRow))
                error = stoppedText();
        }
        return error.isEmpty();
    };
    const bool read = workbook.readRows(job.headerRow + 1, job.lastRow, storeUpTo);
    // Tested before the read result, so a refused row or a stop keeps its own message.
    if (!error.isEmpty())
        return failed(connection, error);
    if (!read)
        return failed(connection, Spreadsheet::messageFor(workbook.problem()) + QLatin1Char('\n') + kNothingStored);
    // Stores rows left after the last one visited; does nothing when the reader reached lastRow.
    if (!storeUpTo(job.lastRow, {}))
        return failed(connection, error);
    const AuditLog::Entry logged{AuditLog::Kind::Import, job.table,
                                 {{QStringLiteral("导入行数"), {}, job.lastRow - job.headerRow}}};
    if (!AuditLog::append(*connection.engine(), logged) || !connection.commit())
        return failed(connection, QStringLiteral("数据库未能保存导入的数据（%1）。\n").arg(connection.lastError()) + kNothingStored);
    return {true, job.lastRow - job.headerRow, successText()};
}

} // namespace ImportRun
