/*
 * Turns the parts of a date into Chinese text: years digit by digit, months and days as whole
 * numbers from a table, with printingDayText() joining them or falling back to plain digits.
 */
#include "output/print_dates.h"

#include <QStringList>

namespace {
// Each numeral stands at the index of its value, so the order must stay.
const QString kDigits = QStringLiteral("零一二三四五六七八九");
}

QString ChineseYearDigits(const QString &year)
{
    QString out;
    for (const QChar c : year)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += kDigits[c.unicode() - '0'];
    return out;
}

QString ChineseDayNumber(const QString &number)
{
    // The table of "0" to "31" in their decimal spelling: anything else is not in it.
    static const QStringList table = [] {
        QStringList t;
        for (int n = 0; n <= 31; ++n) {
            const int tens = n / 10, units = n % 10;
            // For 20, tens is 2 and gives 二十, and units 0 adds nothing; for 11 the leading 一 is
            // left out, giving 十一. Only n = 0 spells its zero.
            QString s = tens == 0 ? QString() : (tens == 1 ? QString() : QString(kDigits[tens])) + QStringLiteral("十");
            if (units != 0 || n == 0)
                s += kDigits[units];
            t << s;
        }
        return t;
    }();
    bool ok = false;
    const int n = number.toInt(&ok);
    // Comparing the spelling back refuses forms toInt() accepts, such as "+7".
    if (!ok || n < 0 || n > 31 || QString::number(n) != number)
        return {};
    return table[n];
}

QString printingDayText(const QDate &day, int dateForm)
{
    if (dateForm == 0)
        return ChineseYearDigits(QString::number(day.year())) + QStringLiteral("年") +
               ChineseDayNumber(QString::number(day.month())) + QStringLiteral("月") +
               ChineseDayNumber(QString::number(day.day())) + QStringLiteral("日");
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}
