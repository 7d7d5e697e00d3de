#pragma once
// How the register compares text: LIKE with Access wildcards, and the code page 936
// order of ORDER BY.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace TextRules {

// Access LIKE: "%" any run of characters, "_" one character, "[...]" one character of
// a set ("[a-c]" ranges, "[!...]" negation, "[%]" "[_]" "[[]" "[^]" literals). Every
// other character matches itself exactly, letter case included.
bool likeMatches(std::u32string_view pattern, std::u32string_view text);

// The runs of characters a LIKE pattern takes literally, in their order: every exact
// character, and a set of one character ("[%]"), belongs to a run; "%", "_" and other
// sets end it. A text the pattern matches holds each run.
std::vector<std::u32string> literalRuns(std::u32string_view pattern);

// Orders two UTF-8 texts by the bytes of their code page 936 form; characters that
// code page lacks sort after all it has; texts equal there fall back to their UTF-8
// bytes, so only identical texts compare equal.
// The same match as likeMatches() written as an anchored regular expression of the
// server's kind (POSIX advanced), UTF-8: every character that is not a wildcard or a
// set is escaped, and sets are written with code points only.
std::string likeAsRegex(std::u32string_view pattern);

int compareCp936(std::string_view a, std::string_view b);

// The bytes that order as compareCp936() orders the texts: comparing two keys byte by
// byte, shorter first on a common start, gives the same sign. An index of such keys
// gives the code page 936 order to an engine that knows only byte order. Each
// character becomes one to four bytes, most Chinese ones two. The code page gives each
// character its own code, so two UTF-8 texts have the same key only when they are the
// same text.
std::string cp936OrderKey(std::string_view utf8);

std::u32string decodeUtf8(std::string_view s);

} // namespace TextRules
