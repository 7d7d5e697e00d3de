#include "tables/overdue.h"

#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/recordset.h"

namespace Overdue {

namespace {

QString dateLiteral(const QDate &d) { return QStringLiteral("#%1-%2-%3#").arg(d.year()).arg(d.month()).arg(d.day()); }

// Hand-overs whose 传阅时间 lies before the first day that is not yet overdue. Dates
// before 1900 read as empty (the empty date is the year 100).
QString handedBefore(const QDate &today, int days)
{
    return QStringLiteral("传阅时间>=#1900-1-1# AND 传阅时间<") + dateLiteral(today.addDays(-days));
}

} // namespace

// The hand-overs of documents in the register whose 返回时间 is empty (the empty date
// or never written), handed over before the first day that is not yet overdue.
QString listQuery(const QDate &today, int days)
{
    return QStringLiteral("select A.登记号,A.来文标题,B.阅文人员,B.传阅时间,A.处理状态 from 收文登记表 as A,传阅登记表 as B "
                          "WHERE A.登记号=B.登记号 AND (B.返回时间 is null OR B.返回时间<#1900-1-1#) AND B.") +
           handedBefore(today, days) + QStringLiteral(" ORDER BY B.传阅时间 ASC,A.登记号 ASC,B.传阅序号 ASC");
}

// The same hand-overs, counted for the two kinds of empty 返回时间 apart: each part
// then reads only the index of 返回时间, 传阅时间 and 登记号, where the two together
// would read the whole table.
QString countQuery(const QDate &today, int days)
{
    const QString join = QStringLiteral("select A.登记号 from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND B.") +
                         handedBefore(today, days) + QStringLiteral(" AND B.返回时间");
    return QStringLiteral("select count(*) as 件数 from (") + join + QStringLiteral(" is null union all ") + join +
           QStringLiteral("<#1900-1-1#) as C");
}

QVector<HandOut> list(Connection &db, const QDate &today, int days)
{
    Recordset rows;
    rows.bind(&db);
    rows.open(listQuery(today, days));
    QVector<HandOut> out;
    out.reserve(rows.recordCount());
    for (; !rows.atEnd(); rows.moveNext()) {
        const QDateTime handed = rows.date(3);
        out.append({rows.text(0), rows.text(1), rows.text(2), handed, daysOut(handed, today), rows.text(4)});
    }
    rows.close();
    return out;
}

std::optional<int> count(Connection &db, const QDate &today, int days)
{
    Recordset rows;
    rows.bind(&db);
    if (!rows.open(countQuery(today, days)))
        return std::nullopt;
    const int n = rows.recordCount() > 0 ? int(rows.bigInteger(0)) : 0;
    rows.close();
    return n;
}

int daysOut(const QDateTime &handedAt, const QDate &today) { return int(handedAt.date().daysTo(today)); }

bool parseDays(const QString &text, int *days)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 6)
        return false;
    int n = 0;
    for (const QChar c : t) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width ０ to ９
            digit = c.unicode() - 0xFF10;
        if (digit < 0)
            return false;
        n = n * 10 + digit;
    }
    if (n > kMostDays)
        return false;
    *days = n;
    return true;
}

} // namespace Overdue
