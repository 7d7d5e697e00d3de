#pragma once
// How the register compares text: LIKE with Access wildcards, and the code page 936
// order of ORDER BY.
#include <QString>
#include <string>
#include <string_view>

namespace TextRules {

// Access LIKE: "%" any run of characters, "_" one character, "[...]" one character of
// a set ("[a-c]" ranges, "[!...]" negation, "[%]" "[_]" "[[]" "[^]" literals). Every
// other character matches itself exactly, letter case included.
bool likeMatches(std::u32string_view pattern, std::u32string_view text);

// Orders two UTF-8 texts by the bytes of their code page 936 form; characters that
// code page lacks sort after all it has; texts equal there fall back to their UTF-8
// bytes, so only identical texts compare equal.
// The same match as likeMatches() written as an anchored regular expression of the
// server's kind (POSIX advanced), UTF-8: every character that is not a wildcard or a
// set is escaped, and sets are written with code points only.
std::string likeAsRegex(std::u32string_view pattern);

int compareCp936(std::string_view a, std::string_view b);

std::u32string decodeUtf8(std::string_view s);

} // namespace TextRules
