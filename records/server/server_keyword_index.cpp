#include "records/server/server_keyword_index.h"

#include "records/schema/keyword_pairs.h"
#include "records/schema.h"
#include "records/text/keyword_lookup.h"

namespace records::ServerKeywordIndex {

namespace {

// A character followed by this stands for the character alone: what a one-character
// keyword asks. No code point reaches it.
constexpr char32_t kAnyAfter = 0x1FFFFF;

// Every pair of a text (the last character paired with 0, as ascii('') gives) and every
// character of it, distinct; null for the empty text. The server's ascii() gives the
// code point of a UTF-8 character.
const char kPairs[] =
    R"(CREATE OR REPLACE FUNCTION velmora_pairs(t text) RETURNS bigint[] LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT array_agg(DISTINCT v.p) FROM (SELECT c, lead(c, 1, '') OVER (ORDER BY n) AS d
     FROM unnest(string_to_array(t, NULL)) WITH ORDINALITY AS u(c, n)) AS s
   CROSS JOIN LATERAL (VALUES ((ascii(s.c)::bigint << 21) | ascii(s.d)), ((ascii(s.c)::bigint << 21) | 2097151)) AS v(p) $$)";

QString indexName(const QString &column) { return Schema::kDocuments + QLatin1Char('_') + column + QStringLiteral("_词对"); }

QString expressionOf(const QString &column) { return QStringLiteral("velmora_pairs(%1::text)").arg(column); }

} // namespace

bool isComplete(const QStringList &presentIndexes)
{
    for (const QString &column : KeywordPairs::columns())
        if (!presentIndexes.contains(indexName(column)))
            return false;
    return true;
}

QStringList layout(const QStringList &presentIndexes)
{
    if (isComplete(presentIndexes))
        return {};
    QStringList s = {QString::fromUtf8(kPairs)};
    for (const QString &column : KeywordPairs::columns())
        if (!presentIndexes.contains(indexName(column)))
            s << QStringLiteral("CREATE INDEX %1 ON %2 USING gin ((%3))")
                     .arg(indexName(column), Schema::kDocuments, expressionOf(column));
    return s;
}

QString candidates(const ListRequest &request, const QString &alias)
{
    if (!hasKeyword(request.mode) || KeywordPairs::columnNumber(request.keywordColumn) < 0)
        return {};
    const KeywordLookup::Lookup lookup = KeywordLookup::lookupOf(KeywordLookup::patternOfKeyword(request.keyword));
    QStringList codes;
    for (const qint64 pair : lookup.pairs)
        codes << QString::number(pair);
    for (const char32_t c : lookup.singles)
        codes << QString::number(KeywordPairs::pairCode(c, kAnyAfter));
    if (codes.isEmpty())
        return {};
    return QStringLiteral("%1 @> '{%2}'::bigint[]")
        .arg(expressionOf(alias + QLatin1Char('.') + request.keywordColumn), codes.join(QLatin1Char(',')));
}

} // namespace records::ServerKeywordIndex
