#pragma once
// The one place where dates become text and text becomes dates.
#include <QDateTime>
#include <QString>

namespace DateText {

// Dates are wall-clock values: the date and time as written, never converted between
// zones. They are built as UTC values, because a local time in an hour that a
// daylight-saving change skipped (Asia/Shanghai 1940-1949 and 1986-1991,
// America/Sao_Paulo until 2019) is invalid and would read as no date at all.
QDateTime wallClock(const QDate &date, const QTime &time = QTime(0, 0));

// 1 January of the year 100: what an empty date box stores.
QDateTime emptyDate();
// What a date column that was never written reads as: a day before 1900.
QDateTime nullDate();

// The date and time of the years the system handles (100 on); an invalid QDateTime
// for anything else (30 February, hour 25, the years 1 to 99).
QDateTime dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

// True for dates the readers show as empty: the year 100 and anything before 1900.
bool showsEmpty(const QDateTime &dt);

// "2024年3月7日", "2024年3月7日9时5分", "2024年3月7日14时", "2024年3月7日9时5分3秒".
QString toText(const QDateTime &dt);
// Like toText, but empty text for dates that show as empty (grids, edit boxes).
QString toDisplayText(const QDateTime &dt);
// Reads the text form back; also takes "2024-3-7" and "2024/3/7" with an optional
// "h:m[:s]". Empty text, or text that is no date, gives emptyDate().
QDateTime fromText(const QString &text);
// The same forms as fromText, but says whether the text was a date at all: false for
// empty text and for text that is no date (then `out` is left alone).
bool parse(const QString &text, QDateTime *out);

// The date bound of a range filter: "2024-3-7" (no leading zeros, no time).
QString boundText(const QDateTime &dt);

// A date kept as Access keeps it: days since 1899-12-30, the fraction the time of day
// (counted forward from the day's start, also before 1899-12-30), rounded to the
// second. Invalid for a value outside the years 100 to 9999.
QDateTime fromDayNumber(double days);

// How a date is kept in the database file: "YYYY-MM-DD HH:MM:SS".
QString toStorage(const QDateTime &dt);
// Reads the stored form; a null or unreadable value gives nullDate().
QDateTime fromStorage(const QString &stored);
// toDisplayText(fromStorage(stored)), without building a QDateTime: list cells.
QString displayFromStorage(const QString &stored);
// A stored date in any form fromStorage reads ("2024-03-07", "2024-03-07T09:05") in the
// one stored form, so that a server, which compares dates as text, finds it; text that
// is no date comes back unchanged.
QString normalizedStorage(const QString &stored);

} // namespace DateText
