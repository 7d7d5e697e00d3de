#pragma once
// The database engine behind the connection and recordset objects. Only records/
// sees this interface; the windows speak to Connection and Recordset.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

struct ListRequest;
struct ServerSettings;

namespace Backup {
enum class Result;
}

namespace Restore {
class CopyIn;
}

namespace records {

class ScanStore;

class Statement {
public:
    virtual ~Statement() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The declared type of the column the result column comes from; empty for
    // computed columns.
    virtual QString declaredType(int i) const = 0;
    // Moves to the next row; false at the end or on an error.
    virtual bool step() = 0;
    // Value of column i of the current row: null, qint64, double, QString or QByteArray.
    virtual QVariant value(int i) const = 0;
};

// An engine is made open (openFile, connectServer below) and stays so until close().
class Engine {
public:
    virtual ~Engine() = default;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Turns an Access-dialect text into this engine's dialect.
    virtual QString translate(const QString &accessSql) const = 0;
    // The main list (list_request.h). Each engine composes a list's statements from the
    // request's fields and chooses its plan by them: the whole list in its order, the
    // count of its rows, and the window of `count` rows from row `first` (counted from 0).
    // `viewRows`, when known (else -1), is how many rows the whole list has, which lets
    // an engine choose how to reach the window.
    virtual QString listStatement(const ListRequest &request) = 0;
    virtual QString listCount(const ListRequest &request) = 0;
    virtual QString listWindow(const ListRequest &request, int first, int count, int viewRows) = 0;
    // True when listWindow chooses its way by `viewRows` for this list, so a caller that
    // can count the list first should.
    virtual bool listWantsViewRows(const ListRequest &request)
    {
        Q_UNUSED(request);
        return false;
    }
    // True when the list's order is read through order keys the engine keeps beside the
    // rows and so many are due that computing them would hold the caller for long; the
    // order can then be prepared first (computeOrderKeys, on a connection of its own).
    // Meanwhile the list itself still gives its rows in the right order, only more slowly.
    virtual bool listWaitsForKeys(const ListRequest &request)
    {
        Q_UNUSED(request);
        return false;
    }
    // The window of an already translated statement that is no list: its rows from `first`
    // on, at most `count` of them.
    static QString windowOfTranslated(const QString &translatedSql, int first, int count)
    {
        return translatedSql + windowClause(first, count);
    }
    // What follows a translated statement's ORDER BY for such a window: both engines
    // read LIMIT and OFFSET alike.
    static QString windowClause(int first, int count)
    {
        return QStringLiteral(" LIMIT %1 OFFSET %2").arg(qMax(count, 0)).arg(qMax(first, 0));
    }
    // Prepares an already translated statement; null when the engine rejects it.
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    // The same for a SELECT read once from its first row on, without describing it
    // first: an engine may then hold only some of its rows at a time, however many the
    // result has. Other statements may run on the connection while it is read.
    virtual std::unique_ptr<Statement> prepareForward(const QString &sql) { return prepare(sql); }
    // Runs a statement with bound values; false when it failed. Transactions and the
    // rows of a table by key go through the verbs below instead.
    virtual bool run(const QString &sql, const QVariantList &values = {}) = 0;

    // Transactions. Each is a verb of its own, so no engine reads a statement's text to
    // learn where a transaction stands. A savepoint is set inside an open transaction.
    virtual bool begin() = 0;
    // False also when the transaction had failed and was rolled back instead.
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool savepoint(const QString &name) = 0;
    virtual bool release(const QString &name) = 0;
    virtual bool rollbackTo(const QString &name) = 0;

    // Rows of a table by key: the row identity a statement reads as
    // JetDialect::withRowIdentity gives it. Adds a row of `values` by `columns` (none:
    // every column takes its default) and gives its key; null when it was refused.
    virtual QVariant insertRow(const QString &table, const QStringList &columns, const QVariantList &values) = 0;
    virtual bool updateRow(const QString &table, const QVariant &key, const QStringList &columns,
                           const QVariantList &values) = 0;
    // Deletes the rows of `keys` in one statement: all of them, or none when it fails.
    virtual bool deleteRows(const QString &table, const QVariantList &keys) = 0;
    // Column names of a table in the table's own order.
    virtual QStringList columnsOf(const QString &table) = 0;
    virtual QStringList tables() = 0;
    // The engine's own text for the last open, statement or row that failed (empty
    // when none has failed yet), so a message can say what went wrong.
    virtual QString lastError() const = 0;
    // True once a statement on this connection, or on any other connection of this
    // process to the same file, found the file damaged. A damaged file is only read
    // from: every statement run() would write is refused.
    virtual bool damaged() const = 0;
    // Reads the whole file and checks its structure (slow: for backups); false when
    // the file is damaged, which then counts as found.
    virtual bool checkWholeFile() = 0;
    // Opens a transaction in which this connection alone works on `key` (a table and
    // row, say) until it commits or rolls back: another connection, of this process or
    // of another workstation, that asks for the same key waits until then. A
    // check-and-write inside it cannot interleave with another's.
    virtual bool beginLocked(const QString &key) = 0;
    // Why opening failed, in words the user can act on (the server's reason); empty
    // for the file, whose message says it all.
    virtual QString failureReason() const = 0;

    // Whole-register copies (copy/): what each engine does its own way.
    // The file the register is kept in; empty when it is not kept in a file.
    virtual QString file() const = 0;
    // Writes every row of the register into a new file at `target`, encrypted with
    // `password`, as one consistent state of the register.
    virtual Backup::Result copyOut(const QString &password, const QString &target) = 0;
    // The receiving side of a restore into this register: how the source is read, the
    // tables locked, emptied and filled, and the numbering set after.
    virtual std::unique_ptr<Restore::CopyIn> copyIn(const QString &password) = 0;
    // Computes the order keys due, in short transactions, telling `progress` how many
    // of how many are done after each; stops, false, when `progress` says so or a
    // step fails. True when none remains due.
    virtual bool computeOrderKeys(const std::function<bool(qint64 done, qint64 total)> &progress)
    {
        Q_UNUSED(progress);
        return true;
    }
    // Where the register keeps the bytes of its attached files beside its rows; null
    // when it keeps none (the file: the attachments lie in file/ beside it).
    virtual ScanStore *scans() { return nullptr; }

protected:
    // True for the tables an engine keeps for itself beside the register's (derived
    // keys and pairs, the scans' words, the log of changes): tables() lists none of them.
    static bool isOwnTable(const QString &name);
    // The statements of the row verbs, alike on both engines but for how the keys of
    // a deletion are given (`keysTerm`, what the key column is compared with) and
    // what an insert reads back (`returning`, empty for nothing).
    static QString insertText(const QString &table, const QStringList &columns, const QString &returning = {});
    static QString updateText(const QString &table, const QStringList &columns);
    static QString deleteText(const QString &table, const QString &keysTerm);
    // The column a table's rows are found by.
    static const QString kKeyColumn;
};

// Called once per damaged file per process, after the statement that found it, so
// the window layer can tell the user; null to stop.
void setDamageListener(std::function<void()> listener);

// Called once each time a connection to a server finds the connection gone (the
// server restarted, stopped or unreachable), after the statement that found it; the
// connection is tried again on its next statement. Null to stop.
void setConnectionLostListener(std::function<void()> listener);

// Opens the existing database file `path` with its password; never creates a file.
// The engine is returned open or not: lastError() says why not.
std::unique_ptr<Engine> openFile(const QString &path, const QString &password);
// Connects to a database of a server. With `requireRegister`, a database that lacks
// one of the register's five tables is refused (the programs never create tables; the
// schema maker and the move tool connect to empty databases). Returned open or not.
std::unique_ptr<Engine> connectServer(const ServerSettings &server, bool requireRegister);
// An engine with nothing open: what a connection holds before it connects.
std::unique_ptr<Engine> nothingOpen();

} // namespace records
