#pragma once
// The text form of cell values that are not text.
#include <QString>

namespace CellText {

// A number to 15 significant digits, in its shortest form: 12, 0.1, 3.25, 1e+20.
QString number(double value);
// A cell number shown as a date or time, as the date text form ("2024年3月5日9时5分").
// A value below 1 is a time of day on 30 December 1899. Empty text when the serial is
// no date the date text form can show.
QString serialDate(double serial, bool system1904);
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS" or ISO "YYYY-MM-DDTHH:MM:SS" as the
// date text form; empty text when it is none of these.
QString isoDate(const QString &text);
// 真 or 假.
QString boolean(bool value);

// True when a number format shows a date or time: the built-in ones and any custom
// format with day, month, year, hour or second codes outside quotes and brackets.
bool isDateFormat(int formatId, const QString &formatCode);

} // namespace CellText
