#include "records/server/pg_engine.h"

#include "records/schema.h"

#include <QMutex>

#include <libpq-fe.h>

// The engine's link to the server: signing in, keeping passwords out of messages,
// finding the server gone and trying it again, and the locks of check-and-write work.

namespace records {

namespace {


struct LostListener {
    QMutex lock;
    std::function<void()> listener;
};

LostListener &lostListener()
{
    static LostListener l;
    return l;
}

// The failure says the server is out of reach: the client library's own failures
// (a closed socket has no SQLSTATE), a connection exception (class 08), or the
// server shutting down or starting up (57P01-57P03). The client library does not
// always mark the connection bad at once.
bool connectionGone(PGconn *conn, const PGresult *result)
{
    if (PQstatus(conn) != CONNECTION_OK || !result)
        return true;
    const QByteArray state(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    return state.isEmpty() || state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

const QString kLostTransaction =
    QStringLiteral("the connection to the server was lost; the open transaction was rolled back");

} // namespace

bool PgEngine::openServer(const ServerSettings &server, bool requireRegister)
{
    close();
    QList<QByteArray> keys, values;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys << key;
            values << value.toUtf8();
        }
    };
    add("host", server.host);
    add("port", server.port);
    add("dbname", server.database);
    add("user", server.user);
    add("sslmode", server.sslmode);
    add("sslrootcert", server.sslrootcert);
    add("password", server.password);
    password_ = server.password;
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("Velmora"));
    add("connect_timeout", QStringLiteral("10"));
    // A workstation's statements read a page of a list or count one: compiling them
    // (which the server does for any statement it thinks costly) takes longer than
    // running them.
    add("options", QStringLiteral("-c standard_conforming_strings=on -c jit=off -c max_parallel_workers_per_gather=0"));
    QVector<const char *> k, v;
    for (int i = 0; i < keys.size(); ++i) {
        k << keys[i].constData();
        v << values[i].constData();
    }
    k << nullptr;
    v << nullptr;
    conn_ = PQconnectdbParams(k.constData(), v.constData(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = withoutPassword(QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        close();
        return false;
    }
    session_ = std::make_shared<const int>(0);
    // The server's notices (a warning as it shuts down, say) are not the program's output.
    PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
    // A database the schema maker has not laid out is not a register: the programs
    // never create tables, and every window would fail on it later.
    if (!requireRegister)
        return true;
    const Catalogue present = catalogue();
    if (!hasRegisterTables(present.tables)) {
        close();
        return false;
    }
    completeLayout(present);
    return true;
}

bool PgEngine::hasRegisterTables(const QStringList &present)
{
    QStringList missing;
    for (const QString &t : {Schema::kDocuments, Schema::kCirculation, Schema::kUsers, Schema::kSenderUnits,
                             Schema::kReportInfo})
        if (!present.contains(t))
            missing << t;
    if (missing.isEmpty())
        return true;
    lastError_ = QStringLiteral("the database \"%1\" holds no register: the table(s) %2 are missing")
                         .arg(QString::fromUtf8(PQdb(conn_)), missing.join(QStringLiteral(", ")));
    return false;
}

QString PgEngine::withoutPassword(const QString &text) const
{
    if (password_.isEmpty())
        return text;
    QString t = text;
    return t.replace(password_, QStringLiteral("********"));
}

void PgEngine::aboutToSend()
{
    wasInTransaction_ = conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

void PgEngine::checkLost(const PGresult *result)
{
    if (!conn_ || lost_ || !connectionGone(conn_, result))
        return;
    lost_ = true;
    lostTransaction_ = lostTransaction_ || wasInTransaction_;
    std::function<void()> tell;
    {
        QMutexLocker locked(&lostListener().lock);
        tell = lostListener().listener;
    }
    if (tell)
        tell();
}

bool PgEngine::reconnect()
{
    if (!conn_) {
        lastError_ = QStringLiteral("not connected to the server");
        return false;
    }
    if (PQstatus(conn_) == CONNECTION_OK && !lost_)
        return true;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = withoutPassword(QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        return false;
    }
    lost_ = false;
    declared_.clear();
    session_ = std::make_shared<const int>(0); // the cursors of the old one are gone
    return true;
}

bool PgEngine::reachable(Ending ending)
{
    if (reconnect())
        return true;
    // A transaction ended while the server is still away was ended by the loss: the
    // caller's next work, once the server is back, is its own again.
    if (ending != Ending::None)
        lostTransaction_ = false;
    return false;
}

bool PgEngine::ready(Ending ending)
{
    if (!reachable(ending))
        return false;
    if (!lostTransaction_)
        return true;
    // The server rolled the transaction back when the connection went: only its end
    // is taken, and a commit says it failed, so nothing is counted as stored that was
    // not, and no later statement runs outside the transaction its caller opened.
    if (ending != Ending::None)
        lostTransaction_ = false;
    if (ending != Ending::Rollback)
        lastError_ = kLostTransaction;
    return ending == Ending::Rollback;
}

bool PgEngine::beginLocked(const QString &key)
{
    if (!begin())
        return false;
    // The key's 64-bit hash names the lock; two keys that share one only wait for
    // each other.
    if (run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"), {key}))
        return true;
    const QString why = lastError_;
    rollback();
    lastError_ = why;
    return false;
}

void setConnectionLostListener(std::function<void()> listener)
{
    QMutexLocker locked(&lostListener().lock);
    lostListener().listener = std::move(listener);
}

} // namespace records
