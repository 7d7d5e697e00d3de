// The server engine's side of a restore: the source file is read row by row and each
// table's rows stream to the server in one COPY ... FROM STDIN, in COPY's text format:
// the server reads every value by its column's type, as it reads a value written in a
// statement, and a large register takes one command per table.
#include "records/server/pg_engine.h"

#include "records/copy/copy_in.h"

#include "records/ado_types.h"
#include "records/text/date_text.h"
#include "records/file/file_handle.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/text/sql_text.h"
#include "records/schema/table_layout.h"

#include <libpq-fe.h>

#include <cmath>

namespace Restore {

namespace {

constexpr qint64 kProgressRows = 2000;
constexpr int kPieceBytes = 256 * 1024; // handed to the client library at a time
const QString kRowId = QStringLiteral("rowid");
const QString kSavepoint = QStringLiteral("velmora_restore");
const char *const kSourceUnread = "the source file could not be read to its end";
const char *const kRowsUnsent = "the rows could not be sent";

Outcome fail(Status s, const QString &table = {}) { return {s, table, {}}; }

using SqlText::quotedName;
using Columns = QList<QPair<QString, QString>>;

// The server's columns of `table` (the row identity left out), each with the type it
// is declared with, as the catalog writes it; false when the catalog could not be
// asked (the engine keeps why).
bool serverColumns(records::Engine *e, const QString &table, Columns *cols)
{
    auto st = e->prepare(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                        "WHERE attrelid = to_regclass(%1) AND attnum > 0 AND NOT attisdropped "
                                        "AND attname <> 'rowid' ORDER BY attnum")
                             .arg(SqlText::quoted(quotedName(table))));
    if (!st)
        return false;
    while (st->step())
        cols->append({st->value(0).toString(), st->value(1).toString()});
    return true;
}

// Text in a field of COPY's text format: the backslash, which starts an escape, and
// the tab, newline and carriage return, which would end the field or the row, are
// written as escapes; every other byte as it is.
void appendEscaped(QByteArray &out, const QByteArray &text)
{
    const char *run = text.constData();
    const char *const end = run + text.size();
    for (const char *p = run; p < end; ++p) {
        const char *escape = nullptr;
        switch (*p) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        default:
            continue;
        }
        out.append(run, p - run).append(escape, 2);
        run = p + 1;
    }
    out.append(run, end - run);
}

// One field of a row: \N for NULL (so an empty text stays an empty text); a number
// in full (a double with the 17 digits that give it back exactly); bytes in the
// server's hex form; anything else as its text.
void appendField(QByteArray &out, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        out += "\\N";
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::QByteArray:
        out += "\\\\x"; // the hex form's own backslash, escaped
        out += v.toByteArray().toHex();
        return;
    default:
        appendEscaped(out, v.toString().toUtf8());
    }
}

// One COPY ... FROM STDIN on the engine's connection. Rows are gathered into pieces
// that go to the client library as they fill. The engine hears of it as of any other
// statement: told before it is sent (so a loss meanwhile takes the open transaction
// with it) and given the server's words when it fails, which for a refused row name
// the table, the row's line (its place in the source table, from 1) and the column.
class CopyStream {
public:
    explicit CopyStream(records::PgEngine *server) : server_(server), conn_(server->link()) {}
    ~CopyStream()
    {
        if (open_)
            end(kSourceUnread);
    }
    CopyStream(const CopyStream &) = delete;
    CopyStream &operator=(const CopyStream &) = delete;

    // Starts the copy `sql`; false when the server did not.
    bool begin(const QString &sql)
    {
        if (!conn_)
            return false;
        server_->aboutToSend();
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        open_ = PQresultStatus(r) == PGRES_COPY_IN;
        if (!open_)
            server_->noteError(r);
        PQclear(r);
        if (open_)
            piece_.reserve(kPieceBytes + kPieceBytes / 4);
        return open_;
    }

    // Adds one row; false when the connection would not take it.
    bool add(const QVariantList &row)
    {
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                piece_ += '\t';
            appendField(piece_, row[i]);
        }
        piece_ += '\n';
        return piece_.size() < kPieceBytes || send();
    }

    // Ends the copy, with every row when `unfinished` is null, or cut off for that
    // reason (the server then keeps none of them); true when the server took them all.
    bool end(const char *unfinished = nullptr)
    {
        open_ = false;
        const bool sent = !unfinished && send();
        PQputCopyEnd(conn_, sent ? nullptr : unfinished ? unfinished : kRowsUnsent);
        // The copy's one result, and then none; a copy whose end could not be sent
        // stays open on a connection that has failed.
        bool done = false, told = false;
        while (PGresult *r = PQgetResult(conn_)) {
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_COPY_IN) {
                PQclear(r);
                if (!told)
                    server_->noteError(nullptr);
                break;
            }
            if (!told) {
                told = true;
                done = sent && s == PGRES_COMMAND_OK;
                if (s != PGRES_COMMAND_OK)
                    server_->noteError(r);
            }
            PQclear(r);
        }
        return done;
    }

private:
    bool send()
    {
        if (piece_.isEmpty())
            return true;
        const bool put = PQputCopyData(conn_, piece_.constData(), int(piece_.size())) == 1;
        piece_.resize(0); // the space is kept for the next piece
        return put;
    }

    records::PgEngine *server_;
    PGconn *conn_;
    QByteArray piece_;
    bool open_ = false;
};

// What is read from one source table and how it is sent: the server's columns, the
// source expressions, and which values need the server's form.
struct Plan {
    QStringList names{kRowId}, values{QStringLiteral("rowid")};
    QVector<bool> isDate{false}, isWhole{true};
};

// False when the server's columns could not be read.
bool planFor(records::FileHandle &src, records::Engine *server, const QString &table, Plan *plan)
{
    Columns target;
    if (!serverColumns(server, table, &target))
        return false;
    QStringList targetNames;
    for (const auto &c : target)
        targetNames << c.first;
    for (const Rules::CopiedColumn &c : Rules::matchedColumns(src, Source::schema(), table, targetNames)) {
        plan->names << c.name;
        plan->values << c.value;
        plan->isDate << (c.type == AdoType::Date);
        plan->isWhole << QStringList{"integer", "bigint", "smallint"}.contains(target[targetNames.indexOf(c.name)].second);
    }
    return true;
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

// Fills one emptied server table from the source in one copy, in the order the source
// added its rows, reporting progress every few thousand rows.
bool fillTable(records::FileHandle &src, Source::Attached &source, records::PgEngine *server, int index,
               const Progress &progress)
{
    const QString table = tableOrder()[index];
    Plan plan;
    if (!planFor(src, server, table, &plan))
        return false;
    const qint64 total = source.rowCount(src, table);
    if (progress)
        progress(index, 0, total);
    QStringList columns;
    for (const QString &name : plan.names)
        columns << quotedName(name);
    CopyStream copy(server);
    if (!copy.begin(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quotedName(table), columns.join(QLatin1Char(',')))))
        return false;
    qint64 done = 0;
    bool sent = true;
    const bool read = src.forEachRow(
        QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
            .arg(plan.values.join(QLatin1Char(',')), Source::schema(), quotedName(table)),
        [&](const QVariantList &row) {
            sent = copy.add(sentForm(plan, row));
            if (sent && ++done % kProgressRows == 0 && progress)
                progress(index, done, total);
            return sent;
        });
    if (!copy.end(!sent ? kRowsUnsent : !read ? kSourceUnread : nullptr))
        return false;
    if (progress)
        progress(index, done, total);
    return true;
}

// New rows of a restored table are numbered past the greatest number stored.
bool renumber(records::Engine *server, const QString &table)
{
    Columns present;
    if (!serverColumns(server, table, &present))
        return false;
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
    explicit PgCopyIn(records::PgEngine *server) : server_(server) {}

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
    bool log(const AuditLog::Entry &entry) override { return AuditLog::append(*server_, entry); }

private:
    records::PgEngine *server_;
    records::FileHandle src_;
    bool saved_ = false; // the transaction or savepoint is open
    bool own_ = false;   // ... and it is a transaction of its own
};

// No other workstation writes meanwhile (their writes wait; reading goes on). One that
// holds its transaction open too long makes the restore give up, as a file in use does.
Outcome PgCopyIn::lockTables(const QStringList &tables)
{
    if (!server_->isOpen() || !server_->beginPart(kSavepoint, &own_))
        return fail(Status::TargetUnavailable);
    saved_ = true;
    // One read of the source: every table from the same state of the file.
    if (!src_.begin())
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
    keep ? src_.commit() : src_.rollback();
    if (!saved_)
        return !keep;
    saved_ = false;
    return server_->endPart(kSavepoint, own_, keep);
}

} // namespace

} // namespace Restore

namespace records {

std::unique_ptr<Restore::CopyIn> PgEngine::copyIn(const QString &) { return std::make_unique<Restore::PgCopyIn>(this); }

} // namespace records
