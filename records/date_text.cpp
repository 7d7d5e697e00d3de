/*
 * Converts date-times to and from three text forms: the Chinese form people read and type, a short
 * form without time, and the zero-padded form that is stored. Two marker dates stand for "no
 * date": input that can't be read becomes emptyDate(), stored text that can't be read becomes
 * nullDate(), and showsEmpty() hides both. Both parsers pass their captured numbers through
 * build(), so an impossible date ends as a marker and never as an invalid value.
 */
#include "records/date_text.h"

#include <QRegularExpression>

namespace DateText {

QDateTime emptyDate() { return QDateTime(QDate(100, 1, 1), QTime(0, 0, 0)); }

QDateTime nullDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

bool showsEmpty(const QDateTime &dt)
{
    return !dt.isValid() || dt.date().year() < 1900 || dt.date().year() == 100;
}

// Leaves out the time at midnight, and otherwise drops trailing zero parts: 8:00:00 gives 8时,
// 8:05:00 gives 8时5分. Seconds force the minutes in, so 8:00:05 gives 8时0分5秒, which fromText() can
// read back.
QString toText(const QDateTime &dt)
{
    if (!dt.isValid())
        return toText(emptyDate());
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString s = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return s;
    s += QStringLiteral("%1时").arg(t.hour());
    if (t.second() != 0)
        return s + QStringLiteral("%1分%2秒").arg(t.minute()).arg(t.second());
    if (t.minute() != 0)
        s += QStringLiteral("%1分").arg(t.minute());
    return s;
}

QString toDisplayText(const QDateTime &dt)
{
    return showsEmpty(dt) ? QString() : toText(dt);
}

namespace {

QDateTime build(int y, int mo, int d, int h, int mi, int s)
{
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid() || y < 100)
        return {};
    return QDateTime(date, time);
}

} // namespace

QDateTime fromText(const QString &text)
{
    static const QRegularExpression chinese(QStringLiteral(
        R"(^\s*(\d{1,4})年(\d{1,2})月(\d{1,2})日\s*(?:(\d{1,2})时(?:(\d{1,2})分(?:(\d{1,2})秒)?)?)?\s*$)"));
    static const QRegularExpression numeric(QStringLiteral(
        R"(^\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    for (const auto *re : {&chinese, &numeric}) {
        const auto m = re->match(text);
        if (!m.hasMatch())
            continue;
        // Groups that took no part in the match capture as empty text, and toInt() makes them 0,
        // so a date without a time means midnight.
        const QDateTime dt = build(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                   m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        return dt.isValid() ? dt : emptyDate();
    }
    return emptyDate();
}

QString boundText(const QDateTime &dt)
{
    const QDate d = dt.isValid() ? dt.date() : emptyDate().date();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// Zero padding makes text order equal date order for four-digit years.
QString toStorage(const QDateTime &dt)
{
    const QDateTime v = dt.isValid() ? dt : emptyDate();
    const QDate d = v.date();
    const QTime t = v.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

QDateTime fromStorage(const QString &stored)
{
    // Nothing anchors the end, so text after the recognised part is ignored.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?)"));
    const auto m = form.match(stored);
    if (!m.hasMatch())
        return nullDate();
    const QDateTime dt = build(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return dt.isValid() ? dt : nullDate();
}

} // namespace DateText
