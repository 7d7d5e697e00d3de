// The file's keyword pairs (schema/keyword_pairs.h): computed for the documents due, and
// what a keyword search may ask of them meanwhile.
#include "records/file/sqlcipher_engine.h"

#include "records/file/due_batch.h"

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

// The columns' texts of the first documents due.
QString pairedTexts()
{
    QStringList texts;
    for (const QString &c : KeywordPairs::columns())
        texts << QStringLiteral("A.") + c;
    return texts.join(QLatin1Char(','));
}

// The pairs of the first documents due.
class PairBatch : public DueBatch {
public:
    explicit PairBatch(sqlite3 *db)
        : DueBatch(db, KeywordPairs::dueTable(), kPairsPerTransaction,
                   QStringLiteral("SELECT d.文档, %1 FROM (SELECT 文档 FROM %2 ORDER BY 文档 LIMIT %3) AS d "
                                  "JOIN %4 AS A ON A.rowid = d.文档")
                       .arg(pairedTexts(), KeywordPairs::dueTable())
                       .arg(kPairsPerTransaction)
                       .arg(Schema::kDocuments),
                   QStringLiteral("INSERT OR IGNORE INTO %1 (列, 词, 文档) VALUES (?, ?, ?)")
                       .arg(KeywordPairs::pairTable()))
    {
    }

private:
    // Each column's text as the LIKE reads it (a value of another kind in its text form).
    bool writeRow(sqlite3_stmt *read, sqlite3_stmt *write) override
    {
        const sqlite3_int64 document = sqlite3_column_int64(read, 0);
        for (int c = 1; c <= KeywordPairs::columns().size(); ++c) {
            if (sqlite3_column_type(read, c) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(read, c));
            const std::u32string chars = TextRules::decodeUtf8({text, size_t(sqlite3_column_bytes(read, c))});
            for (const qint64 pair : KeywordLookup::pairsOf(chars)) {
                sqlite3_reset(write);
                sqlite3_bind_int(write, 1, c - 1);
                sqlite3_bind_int64(write, 2, pair);
                sqlite3_bind_int64(write, 3, document);
                if (!stepped(write, SQLITE_DONE))
                    return false;
            }
        }
        return true;
    }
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
