/*
 * Turns texts and LIKE patterns into codes of neighbouring characters, so that a text matching a
 * pattern holds every code lookupOf() gives for it. Holding them proves no match, since their
 * order goes unchecked. patternOfKeyword() writes a pattern lookupOf() can read.
 */
#include "records/text/keyword_lookup.h"

#include "records/schema/keyword_pairs.h"
#include "records/text/text_rules.h"

#include <algorithm>

namespace KeywordLookup {

namespace {

// A keyword's pairs beyond these few add lookups without leaving fewer candidates
// worth the time; those asked are spread over the keyword.
constexpr size_t kPairsAsked = 6;

void keepSpread(std::vector<qint64> &pairs)
{
    if (pairs.size() <= kPairsAsked)
        return;
    std::vector<qint64> kept;
    // Keeps the first and last and repeats no index: 8 pairs give 0, 1, 2, 4, 5, 7.
    for (size_t i = 0; i < kPairsAsked; ++i)
        kept.push_back(pairs[i * (pairs.size() - 1) / (kPairsAsked - 1)]);
    pairs = kept;
}

} // namespace

std::vector<qint64> pairsOf(std::u32string_view text)
{
    std::vector<qint64> pairs;
    pairs.reserve(text.size());
    // The last character pairs with 0, so even a one-character text has a pair.
    for (size_t i = 0; i < text.size(); ++i)
        pairs.push_back(KeywordPairs::pairCode(text[i], i + 1 < text.size() ? text[i + 1] : 0));
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

Lookup lookupOf(std::u32string_view pattern)
{
    Lookup lookup;
    for (const std::u32string &run : TextRules::literalRuns(pattern)) {
        if (run.size() == 1)
            lookup.singles.push_back(run[0]);
        // No pair with 0 here: what follows a run in a matching text is unknown.
        for (size_t i = 0; i + 1 < run.size(); ++i)
            lookup.pairs.push_back(KeywordPairs::pairCode(run[i], run[i + 1]));
    }
    std::sort(lookup.pairs.begin(), lookup.pairs.end());
    lookup.pairs.erase(std::unique(lookup.pairs.begin(), lookup.pairs.end()), lookup.pairs.end());
    if (!lookup.pairs.empty())
        lookup.singles.clear(); // a pair leaves fewer candidates than a character
    keepSpread(lookup.pairs);
    return lookup;
}

std::u32string patternOfKeyword(const QString &keyword)
{
    QString unquoted = keyword;
    // Quotes are doubled only for SQL text; the LIKE escapes stay, for literalRuns() to read.
    unquoted.replace(QStringLiteral("''"), QStringLiteral("'"));
    return (QLatin1Char('%') + unquoted + QLatin1Char('%')).toStdU32String();
}

} // namespace KeywordLookup
