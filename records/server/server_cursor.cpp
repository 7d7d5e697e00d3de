// Rows read forward through a cursor the server keeps: the client library would
// otherwise take in the whole result of a statement before its first row (a third of
// a gigabyte for every document of a large register).
//
// The cursor is declared WITH HOLD outside any transaction, so the server keeps its
// rows for this connection until it is closed: the connection stays free for other
// statements while the rows are read (a list report counts its rows while its first
// rows are open; an export lets the windows repaint and read meanwhile), and no
// transaction of the caller's, begun or rolled back meanwhile, takes the cursor with
// it. Reading the rows as the client library gives them one by one would hold the
// connection until the last of them.
#include "records/server/pg_columns.h"
#include "records/server/pg_engine.h"

#include "records/text/pg_dialect.h"

#include <libpq-fe.h>

namespace records {

namespace {

class PgCursor : public Statement {
public:
    static constexpr int kBatchRows = 1000;

    PgCursor(PgEngine *engine, int number)
        : engine_(engine), session_(engine->session()), name_("velmora_rows_" + QByteArray::number(number))
    {
    }
    ~PgCursor() override
    {
        PQclear(batch_);
        closeOnServer();
    }

    // Declares the cursor and fetches its first rows, which describe its columns.
    bool open(const QByteArray &sql)
    {
        if (!engine_->commandDone(send("DECLARE " + name_ + " NO SCROLL CURSOR WITH HOLD FOR " + sql)))
            return false;
        open_ = true;
        if (!fetch())
            return false;
        columns_ = PgColumns::of(engine_, batch_);
        return true;
    }

    int columnCount() const override { return columns_.at.size(); }
    QString columnName(int i) const override { return columns_.names.value(i); }
    QString declaredType(int i) const override { return columns_.declared.value(i); }

    bool step() override
    {
        if (!batch_)
            return false;
        if (++row_ < PQntuples(batch_))
            return true;
        // A batch shorter than asked for was the last one.
        if (PQntuples(batch_) == kBatchRows && fetch() && ++row_ < PQntuples(batch_))
            return true;
        PQclear(batch_);
        batch_ = nullptr;
        closeOnServer();
        return false;
    }

    QVariant value(int i) const override
    {
        if (!batch_ || row_ < 0 || row_ >= PQntuples(batch_) || i < 0 || i >= columns_.at.size())
            return {};
        return PgColumns::value(batch_, row_, columns_.at[i]);
    }

private:
    // A statement of the cursor's own, sent with no values: the server then takes one
    // statement only, as for a prepared one.
    PGresult *send(const QByteArray &sql)
    {
        engine_->aboutToSend();
        return PQexecParams(engine_->link(), sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    }

    bool fetch()
    {
        PQclear(batch_);
        batch_ = nullptr;
        row_ = -1;
        if (session_.expired())
            return false; // the connection it was declared on is gone, and the cursor with it
        PGresult *r = send("FETCH FORWARD " + QByteArray::number(kBatchRows) + " FROM " + name_);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            engine_->noteError(r);
            PQclear(r);
            return false;
        }
        batch_ = r;
        return true;
    }

    // Lets the server drop the rows it keeps. Asked beside the caller's statements: a
    // failure is not theirs to report. In a transaction that has failed nothing can be
    // closed; the rows are then kept until the connection ends.
    void closeOnServer()
    {
        if (!open_ || session_.expired())
            return;
        open_ = false;
        if (PQtransactionStatus(engine_->link()) == PQTRANS_INERROR)
            return;
        PQclear(send("CLOSE " + name_));
    }

    PgEngine *engine_; // used only while session_ lives
    std::weak_ptr<const int> session_;
    QByteArray name_;
    bool open_ = false; // declared and not yet closed
    PgColumns columns_;
    PGresult *batch_ = nullptr;
    int row_ = -1;
};

} // namespace

std::unique_ptr<Statement> PgEngine::prepareForward(const QString &sql)
{
    if (!ready(Ending::None))
        return nullptr;
    // A cursor declared in a transaction would go with a rollback of it.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return prepare(sql);
    auto cursor = std::make_unique<PgCursor>(this, ++cursors_);
    if (!cursor->open(PgDialect::numberedPlaceholders(sql).toUtf8()))
        return nullptr;
    return cursor;
}

} // namespace records
