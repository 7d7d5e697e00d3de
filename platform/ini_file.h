#pragma once
// A small INI reader and writer that keeps every value exactly as written: commas,
// quotes, semicolons and backslashes inside a value are ordinary characters (a
// general-purpose settings class would read "a,b" as a list and "x;y" as a comment).
//
// Form: "[section]" lines, "key=value" lines (the value is everything after the first
// "=", without the spaces around it), whole-line comments beginning with ";" or "#".
// Section and key names are matched without regard to letter case. Writing changes
// only the line of that key and keeps every other line of the file as it was.
#include <QString>

namespace IniFile {

// The value of `key` in `section`; `found` says whether the file has it.
QString read(const QString &path, const QString &section, const QString &key, bool *found = nullptr);

// Sets `key` in `section`, adding the key (and the section) when missing. A value
// with a line break cannot be kept in one line and is refused; false then, and also
// when the file cannot be written.
bool write(const QString &path, const QString &section, const QString &key, const QString &value);

} // namespace IniFile
