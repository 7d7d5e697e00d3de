// The file's order keys (schema/order_keys.h): computed for the documents due, and
// whether a window of a large list sorted by a keyed text pays to be read through them.
#include "records/file/sqlcipher_engine.h"

#include "records/file/due_batch.h"

#include "records/schema/order_keys.h"
#include "records/schema.h"
#include "records/short_transaction.h"
#include "records/text/text_rules.h"

#include <sqlcipher/sqlite3.h>

namespace records {

namespace {

// Documents whose keys one transaction computes: a few hundred milliseconds of holding
// the write lock.
constexpr int kKeysPerTransaction = 20000;

// Keys computed on the caller's thread when a list needs them: about 45 ms of work per
// 1,000 documents, so a window waits for at most this many (under a tenth of a second);
// more are computed apart (computeOrderKeys) before the list reads through them.
constexpr int kKeysAtOnce = 1500;

// A list smaller than this is sorted at once, whatever the register's size.
constexpr int kSmallList = 2000;

// The texts that have order keys, as the batch reads them.
QString keyedTexts()
{
    QStringList texts;
    for (const OrderKeys::Column &c : OrderKeys::columns())
        texts << QStringLiteral("A.") + c.text;
    return texts.join(QLatin1Char(','));
}

class KeyBatch : public DueBatch {
public:
    explicit KeyBatch(sqlite3 *db)
        : DueBatch(db, OrderKeys::dueTable(), kKeysPerTransaction,
                   QStringLiteral("SELECT d.文档, %1 FROM %2 AS d JOIN %3 AS A ON A.rowid = d.文档 "
                                  "ORDER BY d.文档 LIMIT %4")
                       .arg(keyedTexts(), OrderKeys::dueTable(), Schema::kDocuments)
                       .arg(kKeysPerTransaction),
                   QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (?, %2)")
                       .arg(OrderKeys::keyTable(),
                            QStringList(OrderKeys::columns().size(), QStringLiteral("?")).join(QLatin1Char(','))))
    {
    }

private:
    // The current row's keys: a text's order key, and any other value as it is, which
    // sorts as the value itself does beside texts (null first, numbers before texts).
    bool writeRow(sqlite3_stmt *read, sqlite3_stmt *write) override
    {
        sqlite3_reset(write);
        sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0));
        for (int c = 1; c <= OrderKeys::columns().size(); ++c) {
            if (sqlite3_column_type(read, c) == SQLITE_TEXT) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(read, c));
                const std::string key = TextRules::cp936OrderKey({text, size_t(sqlite3_column_bytes(read, c))});
                sqlite3_bind_blob(write, c + 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
            }
        }
        return stepped(write, SQLITE_DONE);
    }
};

} // namespace

qint64 SqlCipherEngine::dueCount(const QString &dueTable, qint64 atMost)
{
    const QString limit = atMost < 0 ? QString() : QStringLiteral(" LIMIT %1").arg(atMost + 1);
    auto st = prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1%2)").arg(dueTable, limit));
    return st && st->step() ? st->value(0).toLongLong() : -1;
}

qint64 SqlCipherEngine::keysDue(qint64 atMost) { return dueCount(OrderKeys::dueTable(), atMost); }

bool SqlCipherEngine::manyKeysDue() { return keysDue(kKeysAtOnce) > kKeysAtOnce; }

bool SqlCipherEngine::orderKeysReady()
{
    const qint64 due = keysDue(kKeysAtOnce);
    if (due <= 0)
        return due == 0;
    // Too many for the caller to wait for: the list is sorted as it is until they are
    // computed apart.
    if (due > kKeysAtOnce)
        return false;
    return computeKeysDue({});
}

bool SqlCipherEngine::computeOrderKeys(const std::function<bool(qint64 done, qint64 total)> &progress)
{
    // The keyword pairs are due with the keys (both made due by every new document),
    // so the same preparation computes both.
    return computeKeysDue(progress) && computeKeywordPairs(progress);
}

bool SqlCipherEngine::computeKeysDue(const std::function<bool(qint64 done, qint64 total)> &progress)
{
    KeyBatch keys(db_);
    std::function<bool()> batch;
    if (keys.ready())
        batch = [&keys] { return keys.run(); };
    return computeDue(OrderKeys::dueTable(), kKeysPerTransaction, batch, [&keys] { return keys.failure(); }, progress);
}

bool SqlCipherEngine::computeDue(const QString &dueTable, int perTransaction, const std::function<bool()> &runBatch,
                                 const std::function<int()> &failure,
                                 const std::function<bool(qint64 done, qint64 total)> &progress)
{
    const auto due = [this, &dueTable] {
        auto st = prepare(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(dueTable));
        return !st ? -1 : st->step() ? 1 : 0;
    };
    int left = due();
    if (left <= 0)
        return left == 0;
    if (damaged() || sqlite3_db_readonly(db_, "main") == 1)
        return false;
    const qint64 total = progress ? dueCount(dueTable, -1) : 0;
    qint64 done = 0;
    const QString error = lastError_;
    // Another writer at work: the list is sorted as it was, and the keys wait; computed
    // apart (with progress), the keys may wait longer for a save to end.
    sqlite3_busy_timeout(db_, progress ? 2000 : 100);
    // The key indexes take their entries in no order: a larger cache saves rereading
    // their pages (the engine's default holds about 2 MB).
    const QString cache = QStringLiteral("PRAGMA cache_size = %1");
    auto size = prepare(QStringLiteral("PRAGMA cache_size"));
    const qint64 cacheBefore = size && size->step() ? size->value(0).toLongLong() : -2000;
    size.reset();
    run(cache.arg(-65536));
    bool ok = bool(runBatch);
    const ShortLock lock{[this] { return beginLocked({}); }, {}, {}};
    while (ok && left == 1) {
        ok = inShortLockedTransaction(*this, lock, runBatch);
        noteResult(file_, failure()); // a damaged file is told, and never written again
        left = ok ? due() : 1;
        done = qMin(total, done + perTransaction);
        if (ok && left == 1 && progress && !progress(done, total))
            break;
    }
    if (ok && progress)
        progress(left == 0 ? total : done, total);
    run(cache.arg(cacheBefore));
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    lastError_ = error;
    return left == 0;
}

bool SqlCipherEngine::keyOrderPays(int first, int count, int viewRows)
{
    if (viewRows < kSmallList || first < 0 || count <= 0)
        return false;
    // The highest row identity stands for the register's size, read at once from the
    // end of the table.
    auto st = prepare(QStringLiteral("SELECT max(rowid) FROM %1").arg(Schema::kDocuments));
    if (!st || !st->step())
        return false;
    const double documents = st->value(0).toDouble();
    // In key order the window's rows are met after about (first + count) / share of the
    // register's documents; sorting reads and orders the list's own rows, each costing
    // about as much as two passed over.
    const double share = viewRows / qMax(documents, double(viewRows));
    return (double(first) + count) / share <= 2.0 * viewRows;
}

} // namespace records
