#pragma once
// The printing day on the circulation sheet, in Chinese numerals or in digits.
#include <QDate>
#include <QString>

// Every digit of a year text as its numeral ("2024" gives 二零二四); other characters
// are dropped.
QString ChineseYearDigits(const QString &year);
// A month or day number "0" to "31", looked up whole ("20" gives 二十); any other
// text (also "07" or "32") gives the empty text.
QString ChineseDayNumber(const QString &number);

// 二零二四年三月五日 for date form 0, otherwise 2024年3月5日.
QString printingDayText(const QDate &day, int dateForm);
