#pragma once
// What the keyword pairs (schema/keyword_pairs.h) are asked for a LIKE pattern, and the
// pairs of a text.
#include <QString>
#include <string_view>
#include <vector>

namespace KeywordLookup {

// The distinct pairs of a text, in ascending order.
std::vector<qint64> pairsOf(std::u32string_view text);

// Pairs every match of a pattern holds (all of them asked), or else, for each run of
// one character, that character, which every match holds too. Empty for a pattern
// with no literal: it asks nothing of the pairs.
struct Lookup {
    std::vector<qint64> pairs;
    std::vector<char32_t> singles;
    bool isEmpty() const { return pairs.empty() && singles.empty(); }
};
Lookup lookupOf(std::u32string_view pattern);

// The LIKE pattern of a list's keyword (escaped for LIKE, its quotes doubled) as the
// list's condition writes it: '%keyword%'.
std::u32string patternOfKeyword(const QString &keyword);

} // namespace KeywordLookup
