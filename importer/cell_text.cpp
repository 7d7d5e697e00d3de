#include "importer/cell_text.h"

#include "records/text/date_text.h"

#include <QDateTime>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace CellText {

QString number(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // 15 significant digits, as spreadsheet programs show and keep a number: 0.1 + 0.2
    // reads "0.3", not "0.30000000000000004".
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString serialDate(double serial, bool system1904)
{
    // Day 1 is 1 January 1900 (1904: day 0 is 1 January 1904); the 1900 system counts
    // a 29 February 1900 that never was, so from day 61 on the base moves back a day.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.999999)
        return {};
    double day = std::floor(serial);
    qint64 seconds = std::llround((serial - day) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    QDate base;
    if (system1904)
        base = QDate(1904, 1, 1);
    else if (day < 1)
        base = QDate(1899, 12, 30); // a time of day alone
    else if (day < 61)
        base = QDate(1899, 12, 31);
    else
        base = QDate(1899, 12, 30);
    const QDateTime dt(base.addDays(qint64(day)), QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
    return DateText::toText(dt);
}

QString isoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:(\d{4})-(\d{2})-(\d{2}))?(?:[ T]?(\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?)?Z?$)"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch() || text.trimmed().isEmpty())
        return {};
    const QDate date = m.captured(1).isEmpty() ? QDate(1899, 12, 30)
                                               : QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return DateText::toText(QDateTime(date, time, Qt::UTC));
}

QString boolean(bool value) { return value ? QStringLiteral("真") : QStringLiteral("假"); }

namespace {

bool isBuiltInDate(int id)
{
    // 14-22 dates and times; 27-36 and 50-58 the East Asian date forms; 45-47 times.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

} // namespace

bool isDateFormat(int formatId, const QString &formatCode)
{
    if (formatCode.isEmpty())
        return isBuiltInDate(formatId);
    // Only the first section (positive numbers) decides.
    bool quoted = false, bracket = false;
    for (int i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            // [h], [mm], [ss]: elapsed time is a time too.
            if (c == u']')
                bracket = false;
            else if (c == u'h' || c == u'H' || c == u's' || c == u'S')
                if (i > 0 && formatCode[i - 1] == u'[')
                    return true;
            continue;
        }
        switch (c.unicode()) {
        case '"': quoted = true; break;
        case '[': bracket = true; break;
        case '\\': case '_': case '*': ++i; break;
        case ';': return false;
        case 'y': case 'Y': case 'd': case 'D': case 'h': case 'H': case 's': case 'S':
        case 'm': case 'M':
            return true;
        default: break;
        }
    }
    return false;
}

} // namespace CellText
