// The file's keyword pairs (schema/keyword_pairs.h): computed for the documents due, and
// what a keyword search may ask of them meanwhile.
#include "records/file/sqlcipher_engine.h"

#include "records/schema/keyword_pairs.h"
#include "records/schema.h"
#include "records/text/keyword_lookup.h"
#include "records/text/text_rules.h"

#include <sqlcipher/sqlite3.h>

namespace records {

namespace {

// Documents whose pairs one transaction computes (about 70 pairs each).
constexpr int kPairsPerTransaction = 5000;

// Pairs computed on the caller's thread when a search needs them; more are left for
// the preparation apart (computeOrderKeys), and the search reads without them.
constexpr int kPairsAtOnce = 1500;

// The pairs of the first documents due, with prepared statements kept for the whole
// computation.
class PairBatch {
public:
    explicit PairBatch(sqlite3 *db) : db_(db)
    {
        QStringList texts;
        for (const QString &c : KeywordPairs::columns())
            texts << QStringLiteral("A.") + c;
        const QString first = QStringLiteral("SELECT 文档 FROM %1 ORDER BY 文档 LIMIT %2")
                                  .arg(KeywordPairs::dueTable())
                                  .arg(kPairsPerTransaction);
        prepare(read_, QStringLiteral("SELECT d.文档, %1 FROM (%2) AS d JOIN %3 AS A ON A.rowid = d.文档")
                           .arg(texts.join(QLatin1Char(',')), first, Schema::kDocuments));
        prepare(write_, QStringLiteral("INSERT OR IGNORE INTO %1 (列, 词, 文档) VALUES (?, ?, ?)").arg(KeywordPairs::pairTable()));
        prepare(done_, QStringLiteral("DELETE FROM %1 WHERE 文档 <= ?").arg(KeywordPairs::dueTable()));
        prepare(lastDue_, QStringLiteral("SELECT max(文档) FROM (%1)").arg(first));
    }
    ~PairBatch()
    {
        for (sqlite3_stmt *s : {read_, write_, done_, lastDue_})
            sqlite3_finalize(s);
    }
    bool ready() const { return read_ && write_ && done_ && lastDue_; }
    int failure() const { return failure_; }

    // The pairs of the first documents due; they, and any due document that no longer
    // exists, are taken off the list.
    bool run()
    {
        sqlite3_reset(lastDue_);
        if (!stepped(lastDue_, SQLITE_ROW))
            return false;
        const sqlite3_int64 last = sqlite3_column_int64(lastDue_, 0);
        sqlite3_reset(read_);
        int rc;
        while ((rc = sqlite3_step(read_)) == SQLITE_ROW)
            if (!writePairs())
                return false;
        if (rc != SQLITE_DONE)
            return failed(rc);
        sqlite3_reset(done_);
        sqlite3_bind_int64(done_, 1, last);
        return stepped(done_, SQLITE_DONE);
    }

private:
    bool failed(int rc)
    {
        failure_ = rc;
        return false;
    }
    bool stepped(sqlite3_stmt *stmt, int expected)
    {
        const int rc = sqlite3_step(stmt);
        return rc == expected || failed(rc);
    }
    void prepare(sqlite3_stmt *&stmt, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
    }

    // Each column's text as the LIKE reads it (a value of another kind in its text form).
    bool writePairs()
    {
        const sqlite3_int64 document = sqlite3_column_int64(read_, 0);
        for (int c = 1; c <= KeywordPairs::columns().size(); ++c) {
            if (sqlite3_column_type(read_, c) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(read_, c));
            const std::u32string chars = TextRules::decodeUtf8({text, size_t(sqlite3_column_bytes(read_, c))});
            for (const qint64 pair : KeywordLookup::pairsOf(chars)) {
                sqlite3_reset(write_);
                sqlite3_bind_int(write_, 1, c - 1);
                sqlite3_bind_int64(write_, 2, pair);
                sqlite3_bind_int64(write_, 3, document);
                if (!stepped(write_, SQLITE_DONE))
                    return false;
            }
        }
        return true;
    }

    sqlite3 *db_;
    sqlite3_stmt *read_ = nullptr;
    sqlite3_stmt *write_ = nullptr;
    sqlite3_stmt *done_ = nullptr;
    sqlite3_stmt *lastDue_ = nullptr;
    int failure_ = SQLITE_OK;
};

} // namespace

bool SqlCipherEngine::computeKeywordPairs(const std::function<bool(qint64 done, qint64 total)> &progress)
{
    PairBatch pairs(db_);
    std::function<bool()> batch;
    if (pairs.ready())
        batch = [&pairs] { return pairs.run(); };
    return computeDue(KeywordPairs::dueTable(), kPairsPerTransaction, batch, [&pairs] { return pairs.failure(); },
                      progress);
}

SqlCipherEngine::PairsState SqlCipherEngine::keywordPairsState()
{
    qint64 due = dueCount(KeywordPairs::dueTable(), kPairsAtOnce);
    if (due > 0 && due <= kPairsAtOnce && computeKeywordPairs({}))
        due = 0;
    if (due < 0 || due > kPairsAtOnce) // a file without them, or too many due
        return PairsState::ManyDue;
    return due == 0 ? PairsState::Ready : PairsState::FewDue;
}

} // namespace records
