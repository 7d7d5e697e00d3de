#pragma once
// Hand-overs still out (返回时间 empty) longer than a number of days: the 催办 list and
// its count. Days are calendar days: a document handed over on the 10th has been out
// 3 days on the 13th, whatever the hour. A hand-over out exactly `days` days is not
// overdue yet; one day more is.
//
// Only hand-overs of documents still in the register count (the list opens the
// document's circulation window), and only those with a hand-over time: without one
// nobody can say how long it has been out.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class Connection;

namespace Overdue {

// The days a hand-over waits before it counts as overdue when the settings say
// nothing usable.
inline constexpr int kDefaultDays = 3;
// The largest number of days the window accepts (a hundred years).
inline constexpr int kMostDays = 36500;

struct HandOut {
    QString document; // 登记号
    QString title;    // 来文标题
    QString reader;   // 阅文人员
    QDateTime handedAt; // 传阅时间
    int daysOut = 0;
    QString state;    // the document's 处理状态
};

// The list statement: hand-overs out longer than `days` on `today`, longest out
// first (then by 登记号 and 传阅序号).
QString listQuery(const QDate &today, int days);
// The count statement over the same hand-overs.
QString countQuery(const QDate &today, int days);

QVector<HandOut> list(Connection &db, const QDate &today, int days);
// None when the count could not be read.
std::optional<int> count(Connection &db, const QDate &today, int days);

// Calendar days from the day of `handedAt` to `today`.
int daysOut(const QDateTime &handedAt, const QDate &today);

// Reads a number of days as typed: decimal digits (full-width ones too), 0 to
// kMostDays. False for empty text, signs, fractions and anything else.
bool parseDays(const QString &text, int *days);

} // namespace Overdue
