/*
 * Runs the register's SQL on a PostgreSQL connection through libpq, and turns results into
 * row-by-row statements, row keys and yes/no answers. Statements that change data or end a
 * transaction go through send(), which asks ready() first, calls aboutToSend() and keeps the error
 * of a failure; prepare() takes the same steps around a description. That order matters:
 * noteError() ends in checkLost(), which relies on what aboutToSend() noted to tell whether a lost
 * connection took a transaction with it. Catalogue lookups call exec() directly, so their failures
 * give empty answers and leave the last error alone.
 */
#include "records/server/pg_engine.h"

#include "records/server/pg_columns.h"

#include "records/schema/table_layout.h"
#include "records/text/jet_dialect.h"
#include "records/text/pg_dialect.h"
#include "records/text/sql_text.h"

#include <QVector>

#include <libpq-fe.h>

namespace records {

namespace {

using namespace PgType;

// libpq reports a null result as a fatal error, so null counts as a failure here too.
bool ok(const PGresult *r)
{
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A query read row by row. It borrows the engine and its connection, so it must not be stepped
// after the engine closes. The first step() brings the whole result into memory, where it stays
// until the destructor.
class PgStatement : public Statement {
public:
    PgStatement(PgEngine *engine, PGconn *conn, QByteArray sql) : engine_(engine), conn_(conn), sql_(std::move(sql)) {}
    ~PgStatement() override { PQclear(result_); }

    // Checks the statement on the server and reads what its result will hold, without
    // running it: a recordset opened only to add a row reads no rows.
    bool describe()
    {
        engine_->aboutToSend();
        // The unnamed prepared statement serves only the description that follows. step() sends
        // the text again, so other statements may use the unnamed slot in between.
        if (!engine_->commandDone(PQprepare(conn_, "", sql_.constData(), 0, nullptr)))
            return false;
        PGresult *d = PQdescribePrepared(conn_, "");
        if (PQresultStatus(d) != PGRES_COMMAND_OK) {
            engine_->noteError(d);
            PQclear(d);
            return false;
        }
        columns_ = PgColumns::of(engine_, d);
        PQclear(d);
        return true;
    }

    int columnCount() const override { return columns_.at.size(); }
    QString columnName(int i) const override { return columns_.names.value(i); }
    QString declaredType(int i) const override { return columns_.declared.value(i); }

    bool step() override
    {
        if (!ran_) {
            // Set before sending, so a statement that failed is not sent again: later steps find
            // no rows in the result and return false.
            ran_ = true;
            engine_->aboutToSend();
            result_ = PQexecParams(conn_, sql_.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            if (PQresultStatus(result_) != PGRES_TUPLES_OK) {
                engine_->noteError(result_);
                return false;
            }
        }
        if (!result_ || PQresultStatus(result_) != PGRES_TUPLES_OK)
            return false;
        // The row starts at -1, so the first step lands on row 0. With two rows the steps give
        // true, true, false.
        return ++row_ < PQntuples(result_);
    }

    QVariant value(int i) const override
    {
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || i < 0 || i >= columns_.at.size())
            return {};
        // Shown columns skip the hidden row identity: if "rowid" is result column 0, shown column
        // 0 is read from result column 1.
        return PgColumns::value(result_, row_, columns_.at[i]);
    }

private:
    PgEngine *engine_;
    PGconn *conn_;
    QByteArray sql_;
    PgColumns columns_;
    PGresult *result_ = nullptr;
    bool ran_ = false;
    int row_ = -1;
};

// Values bound as the server reads them: numbers typed, so a number written into a
// whole-number column is taken as the embedded engine takes it; text untyped, so the
// column's type reads it.
struct Parameters {
    QVector<QByteArray> data;
    QVector<Oid> types;
    // These point into the bytes of `data`, so they hold only while this object lives.
    QVector<const char *> values;
    QVector<int> lengths;
    QVector<int> formats;

    explicit Parameters(const QVariantList &list)
    {
        for (const QVariant &v : list) {
            // Type 0 leaves the server to infer the type from where the placeholder stands.
            Oid type = 0;
            int format = 0;
            QByteArray d;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                type = kInt8;
                d = QByteArray::number(v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                type = kFloat8;
                // Seventeen significant digits bring a double back exactly: 0.1 goes as
                // 0.10000000000000001.
                d = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray:
                type = kBytea;
                // Binary form, so the bytes need no escaping and may hold zeros; the server goes
                // by the length given below.
                format = 1;
                d = v.toByteArray();
                break;
            default:
                d = v.toString().toUtf8();
            }
            data << d;
            types << type;
            formats << format;
            lengths << d.size();
        }
        // A null pointer is sent as SQL NULL. A null byte array is left out of that rule and goes
        // as a value of zero length.
        for (int i = 0; i < list.size(); ++i)
            values << (list[i].isNull() && list[i].typeId() != QMetaType::QByteArray ? nullptr : data[i].constData());
    }
};

} // namespace

// A failed connection does not throw: isOpen() is then false and lastError() tells why.
PgEngine::PgEngine(const ServerSettings &server, bool requireRegister) { openServer(server, requireRegister); }

PgEngine::~PgEngine() { close(); }

// The pointer is never null, even when the server could not be reached; the caller has to ask
// isOpen().
std::unique_ptr<Engine> connectServer(const ServerSettings &server, bool requireRegister)
{
    return std::make_unique<PgEngine>(server, requireRegister);
}

// Leaves lastError_ as it is, since openServer() notes its reason and then closes. The password
// goes here, so a message must have been through withoutPassword() before this call.
void PgEngine::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    declared_.clear();
    password_.clear();
    lost_ = lostTransaction_ = wasInTransaction_ = false;
    session_.reset();
}

// A connection found gone stays open: its next statement tries the server again.
bool PgEngine::isOpen() const { return conn_ != nullptr; }

QString PgEngine::translate(const QString &accessSql) const
{
    // The probe costs a round trip, so it is sent only for a statement that may order by the
    // register number.
    return PgDialect::translate(accessSql, !JetDialect::mayOrderByCode(accessSql) || codesArePlain());
}

bool PgEngine::codesArePlain() const
{
    if (!conn_)
        return true; // the statement fails on its own
    // Asked beside the caller's statements: a failure here is not theirs to report.
    PGresult *r = PQexec(conn_, TableLayout::plainCodesProbe(true).toUtf8().constData());
    // A row found, or a probe that failed (as it does in a transaction that met an error), gives
    // false, so plain codes are never assumed without an answer.
    const bool plain = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 0;
    PQclear(r);
    return plain;
}

// Stricter than ok(): a result that carries rows is not taken as done.
bool PgEngine::commandDone(PGresult *result)
{
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done)
        noteError(result);
    PQclear(result);
    return done;
}

void PgEngine::noteError(const PGresult *result)
{
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = conn_ ? PQerrorMessage(conn_) : "out of memory";
    // The message is stored before checkLost(), which may call the listener, so the reason is
    // already there when it runs.
    lastError_ = withoutPassword(QString::fromUtf8(message).trimmed());
    checkLost(result);
}

std::unique_ptr<Statement> PgEngine::prepare(const QString &sql)
{
    if (!ready(Ending::None))
        return nullptr;
    auto st = std::make_unique<PgStatement>(this, conn_, PgDialect::numberedPlaceholders(sql).toUtf8());
    if (!st->describe())
        return nullptr;
    return st;
}

PGresult *PgEngine::execWith(const QString &sql, const QVariantList &values, bool binaryResults)
{
    const Parameters p(values);
    const QByteArray text = PgDialect::numberedPlaceholders(sql).toUtf8();
    // The call waits for the result, so the local text and parameters outlive their use. libpq
    // accepts only one SQL statement per call here.
    return PQexecParams(conn_, text.constData(), p.values.size(), p.types.constData(), p.values.constData(),
                        p.lengths.constData(), p.formats.constData(), binaryResults ? 1 : 0);
}

// The caller must clear a result it gets; a failed one is cleared here, after its message has been
// read.
PGresult *PgEngine::send(const QString &sql, const QVariantList &values, Ending ending)
{
    if (!ready(ending))
        return nullptr;
    // Comes after ready(), which may have opened a new session, so that the transaction state
    // noted is that session's.
    aboutToSend();
    PGresult *r = exec(sql, values);
    if (ok(r))
        return r;
    noteError(r);
    PQclear(r);
    return nullptr;
}

bool PgEngine::sendDone(const QString &sql, const QVariantList &values, Ending ending)
{
    PGresult *r = send(sql, values, ending);
    PQclear(r);
    // Only the pointer is compared; the cleared result is not read.
    return r != nullptr;
}

bool PgEngine::run(const QString &sql, const QVariantList &values) { return sendDone(sql, values); }

bool PgEngine::begin() { return sendDone(QStringLiteral("BEGIN")); }

bool PgEngine::beginSnapshot()
{
    return sendDone(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
}

bool PgEngine::commit()
{
    // The ending tells ready() that this closes the transaction: after a loss the commit is
    // refused, yet the next begin() is accepted again.
    PGresult *r = send(QStringLiteral("COMMIT"), {}, Ending::Commit);
    // A commit of a transaction that met an error rolls it back instead.
    const bool rolledBack = r && QByteArray(PQcmdStatus(r)) == "ROLLBACK";
    if (rolledBack)
        lastError_ = QStringLiteral("the transaction had failed and was rolled back");
    PQclear(r);
    return r && !rolledBack;
}

// After a loss and a successful reconnection this still goes out. The new session has no
// transaction, and the server answers that with a mere warning, so it returns true.
bool PgEngine::rollback() { return sendDone(QStringLiteral("ROLLBACK"), {}, Ending::Rollback); }

bool PgEngine::savepoint(const QString &name)
{
    return sendDone(QStringLiteral("SAVEPOINT ") + SqlText::quotedName(name));
}

bool PgEngine::release(const QString &name)
{
    return sendDone(QStringLiteral("RELEASE ") + SqlText::quotedName(name));
}

bool PgEngine::rollbackTo(const QString &name)
{
    return sendDone(QStringLiteral("ROLLBACK TO ") + SqlText::quotedName(name));
}

QVariant PgEngine::insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    PGresult *r = send(insertText(table, columns, kKeyColumn), values);
    QVariant key;
    // On failure the key stays an invalid QVariant, which is how the caller tells that no row was
    // added.
    if (r && PQntuples(r) == 1)
        key = QVariant::fromValue<qint64>(QByteArray(PQgetvalue(r, 0, 0)).toLongLong());
    PQclear(r);
    return key;
}

bool PgEngine::updateRow(const QString &table, const QVariant &key, const QStringList &columns,
                         const QVariantList &values)
{
    // The key is bound last, after the column values. True means that the statement ran, not that
    // a row matched.
    return run(updateText(table, columns), QVariantList(values) << key);
}

bool PgEngine::deleteRows(const QString &table, const QVariantList &keys)
{
    if (keys.isEmpty())
        return true;
    // One array of keys, so one statement however many rows go.
    QStringList numbers;
    for (const QVariant &key : keys)
        numbers << QString::number(key.toLongLong());
    // Keys 3 and 7 are bound as the single text {3,7}, which the server reads as an array.
    return run(deleteText(table, QStringLiteral("= ANY(?)")),
               {QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')});
}

bool PgEngine::inTransaction() const
{
    // Read from libpq's own record, without a round trip.
    const PGTransactionStatusType s = conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
    return s != PQTRANS_IDLE && s != PQTRANS_UNKNOWN;
}

bool PgEngine::beginPart(const QString &name, bool *own, bool snapshot)
{
    // Idle, or found gone: the next statement tries the server again.
    *own = !inTransaction();
    // Inside the caller's transaction `snapshot` has no effect. The value of `own` must be handed
    // unchanged to endPart(), which picks the matching verbs by it.
    if (!*own)
        return savepoint(name);
    return snapshot ? beginSnapshot() : begin();
}

bool PgEngine::endPart(const QString &name, bool own, bool keep)
{
    // A part that cannot be kept falls through to the undo below, so the caller need not undo it.
    if (keep && (own ? commit() : release(name)))
        return true;
    const QString why = lastError_;
    if (own)
        rollback();
    else if (rollbackTo(name))
        release(name);
    // The undo may fail with an error of its own, as on a lost connection; the first reason is the
    // one worth telling.
    lastError_ = why;
    return !keep;
}

// The first question about a table stores all its columns, so the rest are answered from memory
// until the connection is closed or renewed. The length is part of the name, as in "character
// varying(50)". An unknown column gives an empty string.
QString PgEngine::declaredType(unsigned table, int column)
{
    const QPair<unsigned, int> key(table, column);
    auto it = declared_.constFind(key);
    if (it != declared_.constEnd())
        return it.value();
    PGresult *r = exec(QStringLiteral("SELECT attnum, format_type(atttypid, atttypmod) FROM pg_attribute "
                                      "WHERE attrelid = ? AND attnum > 0"),
                       {QVariant::fromValue<qint64>(table)});
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        declared_.insert({table, QByteArray(PQgetvalue(r, i, 0)).toInt()}, QString::fromUtf8(PQgetvalue(r, i, 1)));
    PQclear(r);
    return declared_.value(key);
}

QStringList PgEngine::columnsOf(const QString &table)
{
    QStringList names;
    if (!isOpen())
        return names;
    // quote_ident keeps capitals in the name, which to_regclass would otherwise fold to lower
    // case. An unknown table gives NULL there, hence an empty list rather than an error.
    PGresult *r = exec(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(quote_ident(?)) "
                                      "AND attnum > 0 AND NOT attisdropped AND attname <> 'rowid' ORDER BY attnum"),
                       {table});
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        names << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return names;
}

QStringList PgEngine::tables()
{
    QStringList names;
    if (!isOpen())
        return names;
    // Only ordinary and partitioned tables of the current schema are listed, not views or indexes;
    // the oid order stands for the order in which they were made.
    PGresult *r = exec(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace "
                                      "AND relkind IN ('r', 'p') ORDER BY oid"),
                       {});
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        if (const QString name = QString::fromUtf8(PQgetvalue(r, i, 0));
            !ServerScans::isOwnTable(name) && !isOwnTable(name))
            names << name; // the engine's, not the register's
    PQclear(r);
    return names;
}

} // namespace records
