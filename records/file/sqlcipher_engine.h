#pragma once
#include "records/engine.h"
#include "records/text/jet_dialect.h"

struct sqlite3;
struct sqlite3_stmt;

namespace records {

// The embedded engine: an SQLCipher file opened with the database password as key.
class SqlCipherEngine : public Engine {
public:
    // Nothing open.
    SqlCipherEngine() = default;
    // Opens the existing file `path` with its password (see openFile()).
    SqlCipherEngine(const QString &path, const QString &password);
    ~SqlCipherEngine() override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    QString translate(const QString &accessSql) const override;
    QString listStatement(const ListRequest &request) override;
    QString listCount(const ListRequest &request) override;
    // A window of a large list sorted by a text with order keys reads through them
    // (schema/order_keys.h) when that costs less than sorting the list's rows.
    QString listWindow(const ListRequest &request, int first, int count, int viewRows) override;
    // Only a list the order keys can serve is read by its size.
    bool listWantsViewRows(const ListRequest &request) override;
    bool listWaitsForKeys(const ListRequest &request) override;
    // How a keyword search may use the keyword pairs (schema/keyword_pairs.h): all
    // computed, a few documents still due (each taken as a candidate), or too many due
    // to use them (the search reads every document, as without them). A moment's work
    // due is computed at once (keywordPairsState).
    enum class PairsState { Ready, FewDue, ManyDue };
    bool computeOrderKeys(const std::function<bool(qint64 done, qint64 total)> &progress) override;
    // Every register number is plain ASCII (TableLayout::plainCodesProbe).
    bool codesArePlain() const;
    // True when `accessSql` may sort its register numbers in byte order: it sorts none,
    // or every number is plain.
    bool codesInByteOrder(const QString &accessSql) const
    {
        return !JetDialect::mayOrderByCode(accessSql) || codesArePlain();
    }
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    bool run(const QString &sql, const QVariantList &values = {}) override;
    bool begin() override;
    bool commit() override;
    bool rollback() override;
    bool savepoint(const QString &name) override;
    bool release(const QString &name) override;
    bool rollbackTo(const QString &name) override;
    // The key is the engine's own row identity.
    QVariant insertRow(const QString &table, const QStringList &columns, const QVariantList &values) override;
    bool updateRow(const QString &table, const QVariant &key, const QStringList &columns,
                   const QVariantList &values) override;
    // Keys beyond what one statement binds go in several, inside one savepoint.
    bool deleteRows(const QString &table, const QVariantList &keys) override;
    QStringList columnsOf(const QString &table) override;
    QStringList tables() override;
    QString lastError() const override { return lastError_; }
    bool damaged() const override;
    bool checkWholeFile() override;
    // The file has one writer at a time: the write lock, taken at once, covers every key.
    bool beginLocked(const QString &key) override;
    QString failureReason() const override { return {}; }
    QString file() const override { return file_; }
    // A copy of the file made by the engine itself, under the same key.
    Backup::Result copyOut(const QString &password, const QString &target) override;
    // Copies through a handle of its own on the file, which holds the file's write lock.
    std::unique_ptr<Restore::CopyIn> copyIn(const QString &password) override;

    // Creates a new, empty encrypted file; used only by the tool that makes the
    // shipped database and by test fixtures.
    static bool createFile(const QString &path, const QString &password);

    // How long a statement waits for another connection's lock.
    static constexpr int kBusyMilliseconds = 5000;

private:
    bool open(const QString &path, const QString &password);
    // The engine's own statement for `sql`; null when it is refused or no file is open.
    sqlite3_stmt *compile(const QString &sql);
    // Deletes the rows of `keys`, no more than one statement binds.
    bool deleteBatch(const QString &table, const QVariantList &keys);
    // Keeps the engine's message for the failure just met.
    void noteError(sqlite3 *db);
    // The CREATE INDEX statements of the register's indexes the file lacks (of the
    // tables it has), and those of its order keys when any part of them is missing:
    // one read of its catalogue.
    QStringList missingIndexes();
    // Adds them all in one transaction. A file that cannot take them now (read-only,
    // damaged, another writer at work) opens without them and is tried again at its
    // next open.
    void addMissingIndexes();
    // Computes the order keys of the documents due, in short transactions, when no
    // more than a moment's work is due; false when some remain due (too many, or the
    // file is read-only, damaged or busy) or it has no order keys.
    bool orderKeysReady();
    // The documents due, counted up to `atMost` + 1 (all of them for -1); -1 when the
    // file has no order keys.
    qint64 keysDue(qint64 atMost);
    // The rows of the table of documents due `dueTable`, counted the same way.
    qint64 dueCount(const QString &dueTable, qint64 atMost);
    // Runs `runBatch` in short transactions until nothing is left in `dueTable`, each
    // taking up to `perTransaction` documents off it; `failure` is the engine's code of
    // the last failed step. False when some remain due (the file read-only, damaged or
    // busy, or `progress` stopped it); a null `runBatch` could not be prepared.
    bool computeDue(const QString &dueTable, int perTransaction, const std::function<bool()> &runBatch,
                    const std::function<int()> &failure,
                    const std::function<bool(qint64 done, qint64 total)> &progress);
    // The order keys of the documents due.
    bool computeKeysDue(const std::function<bool(qint64 done, qint64 total)> &progress);
    // The keyword pairs (schema/keyword_pairs.h) of the documents due, computed apart.
    bool computeKeywordPairs(const std::function<bool(qint64 done, qint64 total)> &progress);
    PairsState keywordPairsState();
    // True when a window of a keyword search pays to be read through the pairs.
    bool pairsPay(const ListRequest &request, int first, int count);
    // The same for a list's request: Ready for a list without a keyword.
    PairsState pairsStateFor(const ListRequest &request);
    // More documents are due than a list waits for (computeOrderKeys computes them apart).
    bool manyKeysDue();
    // True when reading rows [first, first + count) of a list of `viewRows` rows in key
    // order, which passes over the documents outside the list too, costs less than
    // sorting the list's rows.
    bool keyOrderPays(int first, int count, int viewRows);
    sqlite3 *db_ = nullptr;
    QString lastError_;
    QString file_; // canonical path of the open file
};

// The one way values go into and come out of a file statement, for the engine and for
// the whole-file handles alike: null, whole numbers (booleans as 1 and 0), doubles,
// bytes and text; a column reads back as null, qint64, double, QString or QByteArray.
void bindValues(sqlite3_stmt *stmt, const QVariantList &values);
QVariant columnValue(sqlite3_stmt *stmt, int column);

// Notes what a statement on `file` reported: a file found corrupt or not a database
// counts as damaged from then on, and is told once (setDamageListener()).
void noteResult(const QString &file, int rc);

// Registers the register's text rules (LIKE, code page 936 order) on a connection.
void installTextRules(sqlite3 *db);
// Gives a freshly opened handle its key; derives the key from the password once per
// file salt and process.
bool applyKey(sqlite3 *db, const QString &path, const QString &password);

} // namespace records
