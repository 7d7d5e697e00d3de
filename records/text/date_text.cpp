#include "records/text/date_text.h"

#include <QRegularExpression>
#include <cmath>

namespace DateText {

QDateTime wallClock(const QDate &date, const QTime &time)
{
    // A UTC value has no skipped or doubled hours, so every calendar date and time of
    // day is valid whatever zone the computer is in.
    return QDateTime(date, time, Qt::UTC);
}

QDateTime emptyDate() { return wallClock(QDate(100, 1, 1)); }

QDateTime nullDate() { return wallClock(QDate(1899, 12, 30)); }

bool showsEmpty(const QDateTime &dt)
{
    return !dt.isValid() || dt.date().year() < 1900 || dt.date().year() == 100;
}

namespace {

// Built by hand: grids format this for every date cell of large lists.
QString textOf(int y, int mo, int d, int h, int mi, int sec)
{
    QString s = QString::number(y) + u'年' + QString::number(mo) + u'月' + QString::number(d) + u'日';
    if (h == 0 && mi == 0 && sec == 0)
        return s;
    // Parts of the time that are 0 are dropped from the right only. 9:00:05 gives 9时0分5秒, because
    // parse() takes seconds only after minutes, and 0:05 gives 0时5分.
    s += QString::number(h) + u'时';
    if (sec != 0)
        return s + QString::number(mi) + u'分' + QString::number(sec) + u'秒';
    if (mi != 0)
        s += QString::number(mi) + u'分';
    return s;
}

} // namespace

QString toText(const QDateTime &dt)
{
    const QDateTime v = dt.isValid() ? dt : emptyDate();
    const QDate d = v.date();
    const QTime t = v.time();
    return textOf(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString toDisplayText(const QDateTime &dt)
{
    return showsEmpty(dt) ? QString() : toText(dt);
}

QDateTime dateTime(int y, int mo, int d, int h, int mi, int s)
{
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    // QDate itself accepts the years 1 to 99, so they are refused here.
    if (!date.isValid() || !time.isValid() || y < 100)
        return {};
    return wallClock(date, time);
}

bool parse(const QString &text, QDateTime *out)
{
    static const QRegularExpression chinese(QStringLiteral(
        R"(^\s*(\d{1,4})年(\d{1,2})月(\d{1,2})日\s*(?:(\d{1,2})时(?:(\d{1,2})分(?:(\d{1,2})秒)?)?)?\s*$)"));
    static const QRegularExpression numeric(QStringLiteral(
        R"(^\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    for (const auto *re : {&chinese, &numeric}) {
        const auto m = re->match(text);
        if (!m.hasMatch())
            continue;
        // A group that took no part in the match reads as 0, so a date alone becomes midnight and
        // 9时 becomes 9:00:00.
        const QDateTime dt = dateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                      m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The text has the shape of a date but names none, such as 2024-2-30. The other pattern
        // could not match it either.
        if (!dt.isValid())
            return false;
        *out = dt;
        return true;
    }
    return false;
}

QDateTime fromText(const QString &text)
{
    QDateTime dt;
    return parse(text, &dt) ? dt : emptyDate();
}

QString boundText(const QDateTime &dt)
{
    const QDate d = dt.isValid() ? dt.date() : emptyDate().date();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

QDateTime fromDayNumber(double days)
{
    // 100-01-01 and 9999-12-31 as day numbers.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return {};
    // Cutting towards zero keeps the time counting forward before the base day: -1.25 gives day -1
    // and 0.25, which is 1899-12-29 06:00.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    qint64 day = static_cast<qint64>(whole);
    // QTime::addSecs() wraps at midnight without telling the date, so the day is carried here:
    // 1.999999 rounds to 86400 seconds and becomes day 2 at 00:00.
    if (seconds >= 86400) { // rounded up to the next midnight
        seconds -= 86400;
        ++day;
    }
    // The carry can pass the end of the range, as 2958465.999999 becomes 10000-01-01, hence a
    // second test of the year.
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (date.year() < 100 || date.year() > 9999)
        return {};
    return wallClock(date, QTime(0, 0).addSecs(int(seconds)));
}

// Zero padding makes text order equal date order and puts each part where parseStorage() looks for
// it.
QString toStorage(const QDateTime &dt)
{
    const QDateTime v = dt.isValid() ? dt : emptyDate();
    const QDate d = v.date();
    const QTime t = v.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

namespace {

struct Parts {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

// "YYYY-MM-DD" with an optional " HH:MM[:SS]" (or "T" between), read without a
// regular expression: every date cell of a list comes through here.
bool parseStorage(const QString &stored, Parts *p)
{
    // Past the end this gives a null character, which equals no separator, so short text fails the
    // tests below without being read out of bounds.
    auto at = [&stored](int i) { return i < stored.size() ? stored[i] : QChar(); };
    auto digits = [&stored](int from, int count, int *out) {
        if (from + count > stored.size())
            return false;
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = stored[i];
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        *out = v;
        return true;
    };
    if (!digits(0, 4, &p->y) || at(4) != u'-' || !digits(5, 2, &p->mo) || at(7) != u'-' || !digits(8, 2, &p->d))
        return false;
    // Text after the parts read is not looked at: "2024-03-07 09:05:00.123" gives 09:05:00.
    // Without a second colon the seconds stay 0.
    if (stored.size() > 10 && (at(10) == u' ' || at(10) == u'T')) {
        if (!digits(11, 2, &p->h) || at(13) != u':' || !digits(14, 2, &p->mi))
            return false;
        if (at(16) == u':' && !digits(17, 2, &p->s))
            return false;
    }
    return QDate::isValid(p->y, p->mo, p->d) && QTime::isValid(p->h, p->mi, p->s) && p->y >= 100;
}

} // namespace

QDateTime fromStorage(const QString &stored)
{
    Parts p;
    if (!parseStorage(stored, &p))
        return nullDate();
    return wallClock(QDate(p.y, p.mo, p.d), QTime(p.h, p.mi, p.s));
}

// The year test must agree with showsEmpty(); below 1900 includes the year 100.
QString displayFromStorage(const QString &stored)
{
    Parts p;
    if (!parseStorage(stored, &p) || p.y < 1900)
        return {};
    return textOf(p.y, p.mo, p.d, p.h, p.mi, p.s);
}

// The format must stay the same as in toStorage(), or equal dates would differ as text.
QString normalizedStorage(const QString &stored)
{
    Parts p;
    if (!parseStorage(stored, &p))
        return stored;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.y, p.mo, p.d, p.h, p.mi, p.s);
}

} // namespace DateText
