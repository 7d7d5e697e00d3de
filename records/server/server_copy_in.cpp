// The server engine's side of a restore: the source file is read row by row and its
// rows are sent in batches, one column array per column and statement, so a large
// register takes a few hundred round trips, not one per row.
#include "records/server/pg_engine.h"

#include "records/copy/copy_in.h"

#include "records/ado_types.h"
#include "records/text/date_text.h"
#include "records/file/file_handle.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/text/sql_text.h"
#include "records/schema/table_layout.h"

#include <cmath>

namespace Restore {

namespace {

constexpr int kBatchRows = 2000;
const QString kRowId = QStringLiteral("rowid");
const QString kSavepoint = QStringLiteral("velmora_restore");

Outcome fail(Status s, const QString &table = {}) { return {s, table, {}}; }

using SqlText::quotedName;

// The server's columns of `table` (the row identity left out), each with the type it
// is declared with, as the catalog writes it.
QList<QPair<QString, QString>> serverColumns(records::Engine *e, const QString &table)
{
    QList<QPair<QString, QString>> cols;
    auto st = e->prepare(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                        "WHERE attrelid = to_regclass(%1) AND attnum > 0 AND NOT attisdropped "
                                        "AND attname <> 'rowid' ORDER BY attnum")
                             .arg(SqlText::quoted(quotedName(table))));
    while (st && st->step())
        cols.append({st->value(0).toString(), st->value(1).toString()});
    return cols;
}

// One element of a server array literal: NULL, or the value's text in double quotes
// with its quotes and backslashes escaped.
void appendElement(QByteArray &out, const QVariant &v)
{
    if (v.typeId() == QMetaType::UnknownType) {
        out += "NULL";
        return;
    }
    QByteArray text;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        text = QByteArray::number(v.toLongLong());
    else if (v.typeId() == QMetaType::Double)
        text = QByteArray::number(v.toDouble(), 'g', 17);
    else if (v.typeId() == QMetaType::QByteArray)
        text = "\\x" + v.toByteArray().toHex();
    else
        text = v.toString().toUtf8();
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

// The rows of one table on their way to the server: one growing array per column.
class Batch {
public:
    Batch(records::Engine *server, const QString &table, const QStringList &names, const QStringList &types)
        : server_(server), arrays_(names.size())
    {
        QStringList quoted, unnested;
        for (int i = 0; i < names.size(); ++i) {
            quoted << quotedName(names[i]);
            unnested << QStringLiteral("?::%1[]").arg(types[i]);
        }
        // INSERT ... SELECT: the server sends nothing back for the rows it took.
        sql_ = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                   .arg(quotedName(table), quoted.join(QLatin1Char(',')), unnested.join(QLatin1Char(',')));
    }

    void add(const QVariantList &row)
    {
        for (int i = 0; i < arrays_.size(); ++i)
            appendElement(arrays_[i] += (rows_ ? "," : "{"), row.value(i));
        ++rows_;
    }
    int rows() const { return rows_; }

    bool send()
    {
        if (rows_ == 0)
            return true;
        QVariantList values;
        for (QByteArray &a : arrays_)
            values << QString::fromUtf8(a + '}');
        const bool ok = server_->run(sql_, values);
        for (QByteArray &a : arrays_)
            a.clear();
        rows_ = 0;
        return ok;
    }

private:
    records::Engine *server_;
    QString sql_;
    QVector<QByteArray> arrays_;
    int rows_ = 0;
};

// What is read from one source table and how it is sent: the server's columns, their
// types, the source expressions, and which values need the server's form.
struct Plan {
    QStringList names{kRowId}, types{QStringLiteral("bigint")}, values{QStringLiteral("rowid")};
    QVector<bool> isDate{false}, isWhole{true};
};

Plan planFor(records::FileHandle &src, records::Engine *server, const QString &table)
{
    const auto target = serverColumns(server, table);
    QStringList targetNames;
    for (const auto &c : target)
        targetNames << c.first;
    Plan plan;
    for (const Rules::CopiedColumn &c : Rules::matchedColumns(src, Source::schema(), table, targetNames)) {
        plan.names << c.name;
        plan.types << target[targetNames.indexOf(c.name)].second;
        plan.values << c.value;
        plan.isDate << (c.type == AdoType::Date);
        plan.isWhole << QStringList{"integer", "bigint", "smallint"}.contains(plan.types.last());
    }
    return plan;
}

// A source row in the form the server compares and takes: dates in the one stored
// form; a fraction the file kept in a whole-number column as the nearest whole number,
// as the server's own conversion would give.
QVariantList sentForm(const Plan &plan, QVariantList row)
{
    for (int i = 0; i < row.size(); ++i) {
        if (plan.isDate[i] && row[i].typeId() == QMetaType::QString)
            row[i] = DateText::normalizedStorage(row[i].toString());
        if (plan.isWhole[i] && row[i].typeId() == QMetaType::Double)
            row[i] = QVariant::fromValue<qint64>(std::llround(row[i].toDouble()));
    }
    return row;
}

// Fills one emptied server table from the source, reporting progress per batch.
bool fillTable(records::FileHandle &src, Source::Attached &source, records::Engine *server, int index,
               const Progress &progress)
{
    const QString table = tableOrder()[index];
    const Plan plan = planFor(src, server, table);
    const qint64 total = source.rowCount(src, table);
    if (progress)
        progress(index, 0, total);
    Batch batch(server, table, plan.names, plan.types);
    qint64 done = 0;
    bool sent = true;
    const bool read = src.forEachRow(
        QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
            .arg(plan.values.join(QLatin1Char(',')), Source::schema(), quotedName(table)),
        [&](const QVariantList &row) {
            batch.add(sentForm(plan, row));
            if (batch.rows() < kBatchRows)
                return true;
            done += batch.rows();
            sent = batch.send();
            if (sent && progress)
                progress(index, done, total);
            return sent;
        });
    done += batch.rows();
    sent = read && sent && batch.send();
    if (sent && progress)
        progress(index, done, total);
    return sent;
}

// New rows of a restored table are numbered past the greatest number stored.
bool renumber(records::Engine *server, const QString &table)
{
    const auto present = serverColumns(server, table);
    QStringList columns{kRowId};
    for (const QString &c : TableLayout::numberedColumns(table))
        for (const auto &p : present)
            if (p.first == c)
                columns << c;
    for (const QString &c : columns)
        if (!server->run(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE(max(%3), 0) + 1, false) "
                                        "FROM %4")
                             .arg(SqlText::quoted(quotedName(table)), SqlText::quoted(c), quotedName(c), quotedName(table))))
            return false;
    return true;
}

// A restore into the server: the source is attached to a handle in memory and read
// row by row, inside a savepoint of the connection's transaction (one of its own when
// none is open).
class PgCopyIn : public CopyIn {
public:
    explicit PgCopyIn(records::Engine *server) : server_(server) {}

    Outcome open() override { return src_.openInMemory() ? Outcome() : fail(Status::SourceUnreadable); }
    records::FileHandle &reader() override { return src_; }
    Outcome lockTables(const QStringList &tables) override;
    bool empty(const QString &table) override
    {
        return server_->run(QStringLiteral("DELETE FROM %1").arg(quotedName(table)));
    }
    bool fill(int index, Source::Attached &source, const Progress &progress) override
    {
        return fillTable(src_, source, server_, index, progress);
    }
    bool setNumbering(const QString &table) override { return renumber(server_, table); }
    bool finish(bool keep) override;

private:
    records::Engine *server_;
    records::FileHandle src_;
    bool saved_ = false; // the savepoint is set
};

// No other workstation writes meanwhile (their writes wait; reading goes on). One that
// holds its transaction open too long makes the restore give up, as a file in use does.
Outcome PgCopyIn::lockTables(const QStringList &tables)
{
    if (!server_->isOpen() || !server_->run(QStringLiteral("SAVEPOINT %1").arg(kSavepoint)))
        return fail(Status::TargetUnavailable);
    saved_ = true;
    // One read of the source: every table from the same state of the file.
    if (!src_.exec(QStringLiteral("BEGIN")))
        return fail(Status::SourceUnreadable);
    QStringList all;
    for (const QString &table : tables)
        all << quotedName(table);
    if (!server_->run(QStringLiteral("SET LOCAL lock_timeout = '10s'")) ||
        !server_->run(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(all.join(QLatin1Char(',')))))
        return fail(Status::TargetUnavailable);
    return {};
}

bool PgCopyIn::finish(bool keep)
{
    src_.exec(keep ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!saved_)
        return !keep;
    saved_ = false;
    if (keep && server_->run(QStringLiteral("RELEASE %1").arg(kSavepoint)))
        return true;
    server_->run(QStringLiteral("ROLLBACK TO %1").arg(kSavepoint));
    server_->run(QStringLiteral("RELEASE %1").arg(kSavepoint));
    return !keep;
}

} // namespace

} // namespace Restore

namespace records {

std::unique_ptr<Restore::CopyIn> PgEngine::copyIn(const QString &) { return std::make_unique<Restore::PgCopyIn>(this); }

} // namespace records
