#pragma once
#include "records/engine.h"
#include "records/server/server_scans.h"
#include "records/server_settings.h"

#include <QHash>
#include <QPair>

#include <memory>
#include <optional>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace records {

// The shared register on a PostgreSQL server, through libpq. Tables carry a hidden
// column "rowid" (an identity) that plays the part of the embedded engine's row
// identity; results never show it.
class PgEngine : public Engine {
public:
    // Connects to a database of the server (see connectServer()).
    PgEngine(const ServerSettings &server, bool requireRegister);
    ~PgEngine() override;
    void close() override;
    bool isOpen() const override;
    QString translate(const QString &accessSql) const override;
    QString listStatement(const ListRequest &request) override;
    QString listCount(const ListRequest &request) override;
    // A range of dates ordered by the register number is read apart from its order.
    QString listWindow(const ListRequest &request, int first, int count, int viewRows) override;
    // Every register number is plain ASCII (TableLayout::plainCodesProbe).
    bool codesArePlain() const;
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    // Outside a transaction, a cursor the server keeps for this connection (its rows
    // held there, not here), fetched a batch at a time; inside one, as prepare() does.
    std::unique_ptr<Statement> prepareForward(const QString &sql) override;
    bool run(const QString &sql, const QVariantList &values = {}) override;
    bool begin() override;
    // A transaction that reads one state of the whole register and writes nothing.
    bool beginSnapshot();
    bool commit() override;
    bool rollback() override;
    // True while a transaction is open, as the server last said (also one that met
    // an error); a connection found gone holds none.
    bool inTransaction() const;
    bool savepoint(const QString &name) override;
    bool release(const QString &name) override;
    bool rollbackTo(const QString &name) override;
    // The key is the hidden column "rowid".
    QVariant insertRow(const QString &table, const QStringList &columns, const QVariantList &values) override;
    bool updateRow(const QString &table, const QVariant &key, const QStringList &columns,
                   const QVariantList &values) override;
    bool deleteRows(const QString &table, const QVariantList &keys) override;
    // A piece of work kept whole on its own: a transaction of its own when the caller
    // has none open (`own` says so), else the savepoint `name` of the caller's, which
    // the piece's failure leaves as it was. `snapshot` as beginSnapshot() for one of its own.
    bool beginPart(const QString &name, bool *own, bool snapshot = false);
    // Keeps the piece (`keep`) or undoes it; false when it was not kept.
    bool endPart(const QString &name, bool own, bool keep);
    QStringList columnsOf(const QString &table) override;
    QStringList tables() override;
    QString lastError() const override { return lastError_; }
    // The server looks after its own storage.
    bool damaged() const override { return false; }
    bool checkWholeFile() override { return isOpen(); }
    // An advisory lock of the server on `key`, held until the transaction ends.
    bool beginLocked(const QString &key) override;
    QString failureReason() const override { return lastError_; }
    QString file() const override { return {}; }
    // Every table read in one read-only snapshot, page by page, into a new file.
    Backup::Result copyOut(const QString &password, const QString &target) override;
    // Copies as one piece of work (beginPart: a savepoint of the connection's
    // transaction, or one of its own when none is open), each table's rows streamed by
    // COPY FROM STDIN; the tables are locked against other workstations' writes.
    std::unique_ptr<Restore::CopyIn> copyIn(const QString &password) override;
    // The attached files are kept on the server, with the rows.
    ScanStore *scans() override { return isOpen() ? &scans_ : nullptr; }

    // The declared type of column `column` (from 1) of table `table` (an oid), as the
    // catalog names it; read once per table and connection.
    QString declaredType(unsigned table, int column);
    // Keeps the server's message of a failed result (or of the connection).
    void noteError(const PGresult *result);
    // True when `result` (which this clears) says its command was done; its error is
    // kept otherwise.
    bool commandDone(PGresult *result);
    // Called before a statement goes to the server: notes whether a transaction is
    // open, which a lost connection takes with it.
    void aboutToSend();
    PGconn *link() const { return conn_; }
    // Sends `sql` (with ? placeholders) and `values`, bound as run() binds them; the
    // result's values in the server's binary form when `binaryResults`. The caller
    // clears the result and tells failures (noteError).
    PGresult *execWith(const QString &sql, const QVariantList &values, bool binaryResults);
    // Lives while this session with the server does (until close() or a new session
    // after a loss): what a cursor declared in it lives as long as.
    std::weak_ptr<const int> session() const { return session_; }

private:
    bool openServer(const ServerSettings &server, bool requireRegister);
    PGresult *exec(const QString &sql, const QVariantList &values) { return execWith(sql, values, false); }
    // How a statement ends the transaction it is part of: known from the verb that
    // sends it, never from its text.
    enum class Ending { None, Rollback, Commit };
    // Sends `sql` with `values` when ready(); its result, or null after a failure,
    // which is noted.
    PGresult *send(const QString &sql, const QVariantList &values, Ending ending = Ending::None);
    // send() for a statement whose rows are not wanted: true when it was done.
    bool sendDone(const QString &sql, const QVariantList &values = {}, Ending ending = Ending::None);
    // True when a statement may be sent: a connection found gone earlier is tried
    // again here, and a transaction the loss rolled back takes nothing but its end.
    bool ready(Ending ending);
    // Tries a connection found gone again; false while the server cannot be reached.
    bool reconnect();
    // reconnect() before a statement; a transaction's end sent while the server is
    // away is taken as done (the loss ended the transaction).
    bool reachable(Ending ending);
    // After a failure: when the connection is gone, tells the listener (once per loss).
    void checkLost(const PGresult *result);
    // The tables (in the order they were made) and the key options of each index of
    // the register's schema, read in one statement; `read` false when it failed.
    struct Catalogue {
        QStringList tables;
        QHash<QString, QString> indexOptions;
        bool read = false;
    };
    Catalogue catalogue();
    bool hasRegisterTables(const QStringList &present);
    // The statements that lay out what a register of an earlier layout lacks: the
    // tables of attached files, and the indexes it lacks or holds with other key
    // options (an index of an earlier layout, made anew); empty when the catalogue
    // could not be read.
    static QStringList layoutToComplete(const Catalogue &present);
    // Runs them all in one transaction; a connection that cannot (no right to, the
    // register busy) goes on without them.
    void completeLayout(const Catalogue &present);
    QString withoutPassword(const QString &text) const;

    PGconn *conn_ = nullptr;
    QString lastError_;
    QHash<QPair<unsigned, int>, QString> declared_;
    QString password_;           // kept only to keep it out of every message
    bool lost_ = false;          // the connection was found gone and not yet back
    bool lostTransaction_ = false; // ... while a transaction was open: it is rolled back
    bool wasInTransaction_ = false;
    std::shared_ptr<const int> session_;
    int cursors_ = 0; // cursors declared on this connection
    // Whether the register keeps the keyword pairs (server_keyword_index.h), once known.
    std::optional<bool> keywordPairs_;
    bool keepsKeywordPairs();
    // True for a keyword search the pairs' indexes serve.
    bool searchesByPairs(const ListRequest &request);
    ServerScans scans_{this};
};

} // namespace records
