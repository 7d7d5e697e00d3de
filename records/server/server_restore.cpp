// Restore into the register kept on a server: the source file is read row by row and
// its rows are sent in batches, one column array per column and statement, so a large
// register takes a few hundred round trips, not one per row.
#include "records/copy/restore.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/file/file_handle.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/text/sql_text.h"
#include "records/copy/table_layout.h"

#include <cmath>

namespace Restore {

namespace {

constexpr int kBatchRows = 2000;
const QString kRowId = QStringLiteral("rowid");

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

// No other workstation writes meanwhile (their writes wait; reading goes on). One that
// holds its transaction open too long makes the restore give up, as a file in use does.
Outcome lockAndEmpty(records::Engine *server)
{
    QStringList all;
    for (const QString &table : tableOrder())
        all << quotedName(table);
    if (!server->run(QStringLiteral("SET LOCAL lock_timeout = '10s'")) ||
        !server->run(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(all.join(QLatin1Char(',')))))
        return fail(Status::TargetUnavailable);
    for (const QString &table : tableOrder())
        if (!server->run(QStringLiteral("DELETE FROM %1").arg(quotedName(table))))
            return fail(Status::CopyFailed, table);
    return {};
}

} // namespace

Outcome copyIntoServer(const QString &source, const QString &password, Connection &server, const Progress &progress)
{
    records::FileHandle src;
    Source::Attached attached;
    if (!src.openInMemory())
        return fail(Status::SourceUnreadable);
    const Outcome opened = attached.attach(src, source, password);
    if (opened.status != Status::Done)
        return opened;
    Rules::installPasswordRule(src);
    // One read of the source: every table from the same state of the file.
    if (!src.exec(QStringLiteral("BEGIN")))
        return fail(Status::SourceUnreadable);
    records::Engine *e = server.engine();
    const Outcome emptied = lockAndEmpty(e);
    if (emptied.status != Status::Done)
        return emptied;
    for (int i = 0; i < tableOrder().size(); ++i)
        if (!fillTable(src, attached, e, i, progress) || !renumber(e, tableOrder()[i]))
            return fail(Status::CopyFailed, tableOrder()[i]);
    src.exec(QStringLiteral("COMMIT"));
    return {};
}

Outcome runOnServer(const QString &source, Connection &server, const QString &password, const Progress &progress)
{
    const Outcome checked = checkSource(source, QString(), password);
    if (checked.status != Status::Done)
        return checked;
    if (!server.isConnected() || !server.begin())
        return fail(Status::TargetUnavailable);
    Outcome outcome = copyIntoServer(source, password, server, progress);
    if (outcome.status == Status::Done && !server.commit())
        outcome = fail(Status::CopyFailed, tableOrder().constLast());
    if (outcome.status != Status::Done)
        server.rollback();
    return outcome;
}

} // namespace Restore
