/*
 * Opens a password-protected SQLite file through SQLCipher and carries out the engine's reads,
 * writes and transactions on it. open() derives the key, checks it by a first read, installs the
 * register's own text comparison and only then adds what an older file lacks. After that,
 * prepare() and run() both compile through compile(), which takes one statement per text; rows
 * come back through SqlCipherStatement, while writes and transaction commands go through run().
 * Result codes from both ways reach noteResult(), which keeps a process-wide set of damaged files
 * behind a mutex. Once a file is in that set, run() refuses it on every connection of the process,
 * while prepare() still reads.
 */
#include "records/file/sqlcipher_engine.h"

#include "records/schema/table_layout.h"
#include "records/text/jet_dialect.h"
#include "records/text/sql_text.h"
#include "records/text/text_rules.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QPasswordDigestor>

#include <sqlcipher/sqlite3.h>

#include <limits>

namespace records {

namespace {

// The files this process found damaged, and who is told.
struct DamageRecord {
    // Guards both members below, since connections on several threads report here.
    QMutex lock;
    // Canonical paths, as open() stores them, so one file reached by two paths has one entry.
    // Nothing takes an entry out: a file stays marked until the process ends.
    QSet<QString> files;
    std::function<void()> listener;
};

DamageRecord &damage()
{
    // Built at the first call, which the language makes safe between threads, so it does not
    // depend on the order in which other statics are set up.
    static DamageRecord record;
    return record;
}

} // namespace

// Marks the file damaged when the code says so and tells the listener at the first such report
// only. Other codes, busy or constraint failures among them, pass without effect.
void noteResult(const QString &file, int rc)
{
    // The low byte is the primary code, the rest is detail: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
        return;
    // The listener is copied under the lock and called after it is released: QMutex is not
    // recursive, so a listener that asked damaged() while the lock was held would block itself. It
    // runs on the thread that met the damage.
    std::function<void()> tell;
    {
        QMutexLocker locked(&damage().lock);
        if (damage().files.contains(file))
            return;
        damage().files.insert(file);
        tell = damage().listener;
    }
    if (tell)
        tell();
}

namespace {

// Owns the compiled statement and finalizes it. It keeps its own copy of the path, because close()
// clears the engine's while a statement may still be in use, and damage met later must be noted
// under the right file.
class SqlCipherStatement : public Statement {
public:
    SqlCipherStatement(sqlite3_stmt *s, const QString &file) : stmt_(s), file_(file) {}
    ~SqlCipherStatement() override { sqlite3_finalize(stmt_); }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }
    QString declaredType(int i) const override
    {
        const char *t = sqlite3_column_decltype(stmt_, i);
        return t ? QString::fromUtf8(t) : QString();
    }
    // False means the end of the rows or a failure alike. Damage is noted, but lastError_ is not
    // set from here.
    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        noteResult(file_, rc);
        return rc == SQLITE_ROW;
    }
    QVariant value(int i) const override { return columnValue(stmt_, i); }

private:
    sqlite3_stmt *stmt_;
    QString file_;
};

// Stands in for SQLite's own LIKE. A null on either side gives null, so the row is neither matched
// nor matched by NOT LIKE.
void likeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // X LIKE Y arrives as like(Y, X).
    const auto *pat = sqlite3_value_text(argv[0]);
    const auto *txt = sqlite3_value_text(argv[1]);
    if (!pat || !txt) {
        sqlite3_result_null(ctx);
        return;
    }
    // The byte counts are asked for after the texts: sqlite3_value_text may convert the value, and
    // the count must be that of the converted form.
    const std::string_view p(reinterpret_cast<const char *>(pat), sqlite3_value_bytes(argv[0]));
    const std::string_view t(reinterpret_cast<const char *>(txt), sqlite3_value_bytes(argv[1]));
    sqlite3_result_int(ctx, TextRules::likeMatches(TextRules::decodeUtf8(p), TextRules::decodeUtf8(t)));
}

int cp936Collation(void *, int la, const void *a, int lb, const void *b)
{
    return TextRules::compareCp936(std::string_view(static_cast<const char *>(a), la),
                                   std::string_view(static_cast<const char *>(b), lb));
}

// Key derivation of the file format: PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes,
// salted with the first 16 bytes of the file.
constexpr int kKdfRounds = 64000;
constexpr int kSaltBytes = 16;

// Gives the key in SQLCipher's raw form, x'…' around 64 hex digits for 32 bytes, which spares the
// library its own derivation from a password. Empty when the file cannot be opened or is shorter
// than its salt.
QByteArray rawKeyFor(const QString &path, const QString &password)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = f.read(kSaltBytes);
    if (salt.size() != kSaltBytes)
        return {};
    // Connections open on more than one thread (the overdue count has its own).
    static QMutex lock;
    static QHash<QByteArray, QByteArray> cache;
    // The salt has a fixed length, so salt and hash joined (16 + 32 bytes) cannot be confused with
    // another pair. A changed password or another file gives a new entry.
    const QByteArray id = salt + QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    // Held during the derivation too, so a second thread opening the same file waits for the
    // result instead of repeating the slow rounds.
    QMutexLocker locked(&lock);
    auto it = cache.find(id);
    if (it == cache.end()) {
        const QByteArray key =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, password.toUtf8(), salt, kKdfRounds, 32);
        it = cache.insert(id, "x'" + key.toHex() + "'");
    }
    return it.value();
}

// sqlite3_key accepts a wrong key without complaint; only reading the first page shows whether it
// fits, and counting the schema's rows forces that read.
bool readable(sqlite3 *db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// True when the text after the first statement holds no further statement (only
// blanks, comments and semicolons): a text with several statements is refused whole
// rather than run in part.
bool onlyBlankAfter(sqlite3 *db, const char *tail, const char *end)
{
    // Blanks or a comment compile to no statement and move the tail on. After "SELECT 1; -- end"
    // the rest gives none, so the text is accepted; after "SELECT 1; SELECT 2" it gives one and
    // the text is refused. A rest that fails to compile is refused as well.
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &rest);
        const bool statement = next != nullptr;
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || statement)
            return false;
        // No progress means nothing is left to read; without this the loop could go on forever.
        if (rest == tail)
            break;
        tail = rest;
    }
    return true;
}

} // namespace

// These rules belong to the connection and are not stored in the file, so each connection needs
// them before it runs a statement or touches an index that uses the CP936 collation.
void installTextRules(sqlite3 *db)
{
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr,
                            nullptr);
    sqlite3_create_collation(db, "CP936", SQLITE_UTF8, nullptr, cp936Collation);
}

// The path is needed beside the handle because the salt is read from the file itself. Call this
// before any other statement on the connection.
bool applyKey(sqlite3 *db, const QString &path, const QString &password)
{
    const QByteArray raw = rawKeyFor(path, password);
    if (!raw.isEmpty() && sqlite3_key(db, raw.constData(), raw.size()) == SQLITE_OK && readable(db))
        return true;
    return false;
}

SqlCipherEngine::SqlCipherEngine(const QString &path, const QString &password) { open(path, password); }

SqlCipherEngine::~SqlCipherEngine() { close(); }

// Closes what was open first, so a failed open leaves the engine with no file and the reason in
// lastError_. A missing file is never created.
bool SqlCipherEngine::open(const QString &path, const QString &password)
{
    close();
    if (!QFileInfo(path).isFile()) {
        lastError_ = QStringLiteral("no such database file");
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message lives in the handle, so it is taken before the close; SQLite usually hands
        // out a handle even when opening fails, and it must be closed.
        noteError(db);
        sqlite3_close(db);
        return false;
    }
    // The wait for another connection's lock comes before the first statement (the
    // key check): a commit elsewhere at this moment must not fail the open.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    if (!applyKey(db, path, password)) {
        noteError(db);
        sqlite3_close(db);
        return false;
    }
    installTextRules(db);
    // db_ and file_ are set before the layout is completed, since addMissingIndexes() works
    // through them, and after the text rules, which its statements may need. Its outcome does not
    // change the result of open().
    db_ = db;
    file_ = QFileInfo(path).canonicalFilePath();
    addMissingIndexes();
    return true;
}

void SqlCipherEngine::close()
{
    // The v2 close lets statements outlive the engine's handle: the connection is freed when the
    // last of them is finalized.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

QString SqlCipherEngine::translate(const QString &accessSql) const
{
    return JetDialect::translate(accessSql, codesInByteOrder(accessSql));
}

// The probe looks for a row that breaks the rule: ending without one means plain, while a row or a
// failed step gives false. It is prepared directly, leaving lastError_ and the damage record as
// they were.
bool SqlCipherEngine::codesArePlain() const
{
    sqlite3_stmt *probe = nullptr;
    const QByteArray sql = TableLayout::plainCodesProbe(false).toUtf8();
    if (!db_ || sqlite3_prepare_v2(db_, sql.constData(), -1, &probe, nullptr) != SQLITE_OK)
        return true; // no register here: the statement fails on its own
    const bool plain = sqlite3_step(probe) == SQLITE_DONE;
    sqlite3_finalize(probe);
    return plain;
}

sqlite3_stmt *SqlCipherEngine::compile(const QString &sql)
{
    if (!db_)
        return nullptr;
    sqlite3_stmt *stmt = nullptr;
    // The tail points into these bytes, so they must live until onlyBlankAfter() is done.
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, &tail);
    noteResult(file_, rc);
    if (rc != SQLITE_OK || !stmt ||
        !onlyBlankAfter(db_, tail, text.constData() + text.size())) {
        if (rc == SQLITE_OK && stmt)
            lastError_ = QStringLiteral("several statements in one text");
        else
            noteError(db_);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// The caller owns the statement; null means it did not compile or no file is open.
std::unique_ptr<Statement> SqlCipherEngine::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = compile(sql);
    return stmt ? std::make_unique<SqlCipherStatement>(stmt, file_) : nullptr;
}

// The first value goes to parameter 1, as SQLite counts from one. Parameters beyond the list stay
// null.
void bindValues(sqlite3_stmt *stmt, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        const int at = i + 1;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(stmt, at);
            break;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, at, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Beyond the largest signed 64-bit number only a double can hold it.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                sqlite3_bind_double(stmt, at, v.toDouble());
            else
                sqlite3_bind_int64(stmt, at, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(stmt, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once: the local array is gone before
            // the statement is stepped. The text below needs the same.
            sqlite3_bind_blob(stmt, at, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.isNull()) {
                sqlite3_bind_null(stmt, at);
                break;
            }
            const QByteArray s = v.toString().toUtf8();
            sqlite3_bind_text(stmt, at, s.constData(), s.size(), SQLITE_TRANSIENT);
        }
        }
    }
}

// Integers come back as qint64 whatever the column's declared type, and null as an invalid
// QVariant. Text and blobs are copied, so the value remains good after the next step.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return {};
    }
}

bool SqlCipherEngine::run(const QString &sql, const QVariantList &values)
{
    if (damaged()) // written to, a damaged file only gets worse
        return false;
    sqlite3_stmt *stmt = compile(sql);
    if (!stmt)
        return false;
    bindValues(stmt, values);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    noteResult(file_, rc);
    if (rc != SQLITE_DONE)
        noteError(db_);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// The write lock covers the whole file, so the argument is not used.
bool SqlCipherEngine::beginLocked(const QString &)
{
    // A deferred transaction would read first and meet the other writer only at its
    // first write, where the engine gives up at once instead of waiting.
    return run(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SqlCipherEngine::begin() { return run(QStringLiteral("BEGIN")); }

bool SqlCipherEngine::commit() { return run(QStringLiteral("COMMIT")); }

bool SqlCipherEngine::rollback() { return run(QStringLiteral("ROLLBACK")); }

// Outside a transaction a savepoint starts one, and releasing that outermost savepoint commits it.
bool SqlCipherEngine::savepoint(const QString &name)
{
    return run(QStringLiteral("SAVEPOINT ") + SqlText::quotedName(name));
}

bool SqlCipherEngine::release(const QString &name)
{
    return run(QStringLiteral("RELEASE ") + SqlText::quotedName(name));
}

bool SqlCipherEngine::rollbackTo(const QString &name)
{
    return run(QStringLiteral("ROLLBACK TO ") + SqlText::quotedName(name));
}

// The new row's identity, or an invalid QVariant on failure. The identity is the connection's
// latest, so it must be read before any other insert.
QVariant SqlCipherEngine::insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    if (!run(insertText(table, columns), values))
        return {};
    return QVariant::fromValue<qint64>(sqlite3_last_insert_rowid(db_));
}

bool SqlCipherEngine::updateRow(const QString &table, const QVariant &key, const QStringList &columns,
                                const QVariantList &values)
{
    // The key is bound last, so its placeholder in updateText()'s statement must come after those
    // of the columns.
    return run(updateText(table, columns), QVariantList(values) << key);
}

bool SqlCipherEngine::deleteBatch(const QString &table, const QVariantList &keys)
{
    // One placeholder for each key: three keys give IN (?,?,?).
    const QString marks = QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return run(deleteText(table, QStringLiteral("IN (%1)").arg(marks)), keys);
}

// Deletes all the keys or none. Up to 999 go in one statement, which is atomic by itself; 2,500 go
// as 999, 999 and 502 within a savepoint, which also works inside a caller's transaction. An empty
// list succeeds without touching the file.
bool SqlCipherEngine::deleteRows(const QString &table, const QVariantList &keys)
{
    constexpr int kBoundAtMost = 999; // what the engine binds in one statement
    if (keys.size() <= kBoundAtMost)
        return keys.isEmpty() || deleteBatch(table, keys);
    const QString all = QStringLiteral("velmora_delete_rows");
    if (!savepoint(all))
        return false;
    for (int from = 0; from < keys.size(); from += kBoundAtMost)
        if (!deleteBatch(table, keys.mid(from, kBoundAtMost))) {
            // The two calls below may overwrite lastError_, so the deletion's own reason is kept
            // and put back. Rolling back to a savepoint leaves it open, hence the release after
            // it.
            const QString why = lastError_;
            rollbackTo(all);
            release(all);
            lastError_ = why;
            return false;
        }
    return release(all);
}

void SqlCipherEngine::noteError(sqlite3 *db)
{
    lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool SqlCipherEngine::damaged() const
{
    if (file_.isEmpty())
        return false;
    QMutexLocker locked(&damage().lock);
    return damage().files.contains(file_);
}

// quick_check gives a single row "ok", or rows that describe problems; the first such row ends the
// loop.
bool SqlCipherEngine::checkWholeFile()
{
    auto st = prepare(QStringLiteral("PRAGMA quick_check"));
    bool ok = st != nullptr;
    while (ok && st->step())
        ok = st->value(0).toString() == QLatin1String("ok");
    if (!ok)
        noteResult(file_, SQLITE_CORRUPT);
    // A step that fails on damage also ends the loop, with ok still true, so the damage record is
    // asked as well.
    return ok && !damaged();
}

// Replaces the listener before it. Files already marked are not reported to the new one.
void setDamageListener(std::function<void()> listener)
{
    QMutexLocker locked(&damage().lock);
    damage().listener = std::move(listener);
}

// table_info gives the column's name in its second field. An unknown table gives an empty list, as
// does a failed prepare.
QStringList SqlCipherEngine::columnsOf(const QString &table)
{
    QStringList cols;
    if (auto st = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(SqlText::quotedName(table))))
        while (st->step())
            cols << st->value(1).toString();
    return cols;
}

QStringList SqlCipherEngine::tables()
{
    QStringList names;
    // LIKE here is likeFunction, so [_] is read by the register's pattern rules; in SQLite's own
    // LIKE the brackets would be ordinary characters.
    if (auto st = prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite[_]%' ORDER BY rowid")))
        while (st->step())
            if (const QString name = st->value(0).toString(); !isOwnTable(name)) // the engine's, not the register's
                names << st->value(0).toString();
    return names;
}

// Refuses a path that exists, so no file is keyed over. The password goes to SQLCipher as it is,
// because rawKeyFor() needs a salt that a new file does not have yet.
bool SqlCipherEngine::createFile(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        return false;
    sqlite3 *db = nullptr;
    const QByteArray key = password.toUtf8();
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK &&
              sqlite3_key(db, key.constData(), key.size()) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Never null: when opening fails, the engine returned has no file and holds the reason in
// lastError_.
std::unique_ptr<Engine> openFile(const QString &path, const QString &password)
{
    return std::make_unique<SqlCipherEngine>(path, password);
}

std::unique_ptr<Engine> nothingOpen() { return std::make_unique<SqlCipherEngine>(); }

} // namespace records
