/*
 * Builds one grouped select per grouping over the documents whose 来文时间 lies in a period, reads its
 * rows and shapes them for display. count() ties the steps together: groupedStatement() gives the
 * statement, groupedRows() reads it, and shape() fills, merges, sorts or cuts the rows and adds
 * the totals. Months are matched by key against the calendar, while the other groupings first join
 * their empty labels. The two averages go a separate way, through dayNumber() and average().
 */
#include "tables/statistics.h"

#include "records/connection.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/text_rules.h"

#include <algorithm>

namespace Statistics {

namespace {

// Month and day carry no leading zero: 5 January 2026 becomes #2026-1-5#.
QString dateLiteral(const QDate &d) { return QStringLiteral("#%1-%2-%3#").arg(d.year()).arg(d.month()).arg(d.day()); }

// The period on 来文时间 of `table` ("" or "A."): from its first day to the end of
// its last, so a time of day on the last day (an imported row) still counts.
QString inPeriod(const Period &p, const QString &table = {})
{
    // A period ending on 2026-03-31 compares with <#2026-4-1#, so 31 March at 15:00 is in and 1
    // April at 00:00 is out.
    return table + QStringLiteral("来文时间>=") + dateLiteral(p.from) + QStringLiteral(" AND ") + table +
           QStringLiteral("来文时间<") + dateLiteral(p.to.addDays(1));
}

QString byColumn(const QString &column, const Period &p)
{
    return QStringLiteral("select %1,count(*) as 件数 from 收文登记表 where %2 GROUP BY %1").arg(column, inPeriod(p));
}

// A stored date ("YYYY-MM-DD ...") as a day number, for differences in days: the
// Julian day number by integer arithmetic, which both engines compute alike.
QString dayNumber(const QString &column)
{
    // For 2026-01-05, a is 1, yy is 6825 and mm is 10, which gives 5+306+2491125+1706-68+17-32045
    // = 2461046. The divisions must stay integer divisions, hence the casts.
    const QString y = QStringLiteral("CAST(substr(%1,1,4) AS integer)").arg(column);
    const QString m = QStringLiteral("CAST(substr(%1,6,2) AS integer)").arg(column);
    const QString d = QStringLiteral("CAST(substr(%1,9,2) AS integer)").arg(column);
    // 1 for January and February, otherwise 0: those two months count to the year before, so a
    // leap day comes at the end of a year.
    const QString a = QStringLiteral("((14-%1)/12)").arg(m);
    const QString yy = QStringLiteral("(%1+4800-%2)").arg(y, a);
    const QString mm = QStringLiteral("(%1+12*%2-3)").arg(m, a);
    return QStringLiteral("(%1+(153*%2+2)/5+365*%3+%3/4-%3/100+%3/400-32045)").arg(d, mm, yy);
}

// Names the alias B, so a statement using it must join 传阅登记表 under that alias.
const QString kStillOut = QStringLiteral("(B.返回时间 is null OR B.返回时间<#1900-1-1#)");

// The values a grouping knows, in the order the register uses them.
QStringList knownValues(Grouping g)
{
    switch (g) {
    case Grouping::State:
        return {Schema::kNewlyRegistered, Schema::kOpinionSigned, Schema::kInCirculation, Schema::kCirculationEnded,
                Schema::kArchived};
    case Grouping::Source:
        return {QStringLiteral("机要送达"), QStringLiteral("普通信函"), QStringLiteral("邮政快递"), QStringLiteral("其他快递"),
                QStringLiteral("OA系统"), QStringLiteral("领取"), QStringLiteral("他人转达"), QStringLiteral("其他方式")};
    case Grouping::Secrecy:
        return {QStringLiteral("明电"), QStringLiteral("秘密"), QStringLiteral("机密"), QStringLiteral("绝密")};
    default:
        return {};
    }
}

bool textBefore(const QString &a, const QString &b)
{
    // The byte arrays have names because compareCp936() is handed views into them, which must not
    // outlive their data.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return TextRules::compareCp936({x.constData(), size_t(x.size())}, {y.constData(), size_t(y.size())}) < 0;
}

// Rows with no value and rows with empty text are one row: both mean "not filled".
QVector<Group> mergeEmpty(QVector<Group> rows)
{
    QVector<Group> out;
    // Index in `out` of the joined row, -1 until the first empty label. A null label with 4 and an
    // empty one with 3 become one row of 7, at the place of the first.
    int empty = -1;
    for (Group &g : rows) {
        if (!g.label.isEmpty()) {
            out.append(g);
        } else if (empty < 0) {
            empty = out.size();
            out.append({kNotFilled, g.count, g.stillOut});
        } else {
            out[empty].count += g.count;
            out[empty].stillOut += g.stillOut;
        }
    }
    return out;
}

void byCountThenText(QVector<Group> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const Group &a, const Group &b) {
        // std::sort promises no order for equal elements, so the label decides between equal
        // counts.
        return a.count != b.count ? a.count > b.count : textBefore(a.label, b.label);
    });
}

void byKnownThenText(QVector<Group> &rows, const QStringList &known)
{
    std::sort(rows.begin(), rows.end(), [&known](const Group &a, const Group &b) {
        const qsizetype ka = known.indexOf(a.label), kb = known.indexOf(b.label);
        // A value not in the list ranks behind the last known one: for 秘级 it gets 4, after 绝密 at
        // 3, and （未填写） goes there too.
        const qsizetype ra = ka < 0 ? known.size() : ka, rb = kb < 0 ? known.size() : kb;
        return ra != rb ? ra < rb : textBefore(a.label, b.label);
    });
}

QVector<Group> everyMonth(const Period &p, const QVector<Group> &rows)
{
    QVector<Group> out;
    // Starts on the first of the month, so a period from 31 January to 1 March gives January,
    // February and March; stepping from the 31st would pass 1 March without including it.
    for (QDate m(p.from.year(), p.from.month(), 1); m <= p.to; m = m.addMonths(1)) {
        const QString key = QStringLiteral("%1-%2").arg(m.year(), 4, 10, QLatin1Char('0')).arg(m.month(), 2, 10, QLatin1Char('0'));
        qint64 n = 0;
        for (const Group &g : rows)
            if (g.label == key)
                n += g.count;
        out.append({QStringLiteral("%1年%2月").arg(m.year()).arg(m.month()), n, 0});
    }
    return out;
}

QVector<Group> topUnits(QVector<Group> rows)
{
    byCountThenText(rows);
    if (rows.size() <= kTopUnits)
        return rows;
    // With 23 units the last row is 其他单位（3个）. The row of empty values counts as a unit here.
    Group rest{QStringLiteral("%1（%2个）").arg(kOtherUnits).arg(rows.size() - kTopUnits), 0, 0};
    for (int i = kTopUnits; i < rows.size(); ++i)
        rest.count += rows[i].count;
    rows.resize(kTopUnits);
    rows.append(rest);
    return rows;
}

Average average(Connection &db, const QString &statement)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(statement);
    Average a;
    if (rs.recordCount() > 0) {
        a.counted = rs.bigInteger(1);
        // avg over no rows is null while count(*) is 0, so the average is read only when something
        // was counted.
        a.days = a.counted > 0 ? rs.real(0) : 0;
    }
    rs.close();
    return a;
}

} // namespace

QStringList groupingNames()
{
    return {QStringLiteral("按月份"), QStringLiteral("按来文单位"), QStringLiteral("按处理状态"),
            QStringLiteral("按来源途径"), QStringLiteral("按秘级"), QStringLiteral("按阅文人员")};
}

QString Table::labelTitle() const
{
    // Indexed by the number of the enum value, so the titles must keep the order of Grouping.
    static const QStringList titles = {QStringLiteral("月份"), QStringLiteral("来文单位"), QStringLiteral("处理状态"),
                                       QStringLiteral("来源途径"), QStringLiteral("秘级"), QStringLiteral("阅文人员")};
    return titles.value(int(grouping));
}

QString Table::countTitle() const { return hasStillOut() ? QStringLiteral("传阅次数") : QStringLiteral("文件数"); }

QString groupedStatement(Grouping grouping, const Period &p)
{
    switch (grouping) {
    case Grouping::Month:
        // "2026-01-05 00:00:00" gives "2026-01", the form of key everyMonth() looks for; with
        // another form each month would show 0.
        return QStringLiteral("select substr(来文时间,1,7) as 月份,count(*) as 件数 from 收文登记表 where %1 "
                              "GROUP BY substr(来文时间,1,7)").arg(inPeriod(p));
    case Grouping::SenderUnit:
        return byColumn(QStringLiteral("来文单位"), p);
    case Grouping::State:
        return byColumn(QStringLiteral("处理状态"), p);
    case Grouping::Source:
        return byColumn(QStringLiteral("来源途径"), p);
    case Grouping::Secrecy:
        return byColumn(QStringLiteral("秘级"), p);
    case Grouping::Reader:
        // The period is that of the document's 来文时间, not of the hand-over. Hand-overs whose 登记号 is
        // not in the register drop out of the join.
        return QStringLiteral("select B.阅文人员,count(*) as 件数,sum(CASE WHEN %1 THEN 1 ELSE 0 END) as 未返回 "
                              "from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND %2 GROUP BY B.阅文人员")
            .arg(kStillOut, inPeriod(p, QStringLiteral("A.")));
    }
    return {};
}

QVector<Group> groupedRows(Connection &db, const QString &statement, bool withStillOut)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(statement);
    QVector<Group> rows;
    for (; !rs.atEnd(); rs.moveNext())
        rows.append({rs.text(0), rs.bigInteger(1), withStillOut ? rs.bigInteger(2) : 0});
    rs.close();
    return rows;
}

Table shape(Grouping grouping, const Period &period, QVector<Group> rows)
{
    Table t;
    t.grouping = grouping;
    if (grouping == Grouping::Month) {
        t.groups = everyMonth(period, rows);
    } else {
        // Has to come before the sorting and cutting, or null and empty text could take two places
        // among the twenty units.
        rows = mergeEmpty(std::move(rows));
        if (grouping == Grouping::SenderUnit) {
            rows = topUnits(std::move(rows));
        } else if (grouping == Grouping::Reader) {
            byCountThenText(rows);
        } else {
            byKnownThenText(rows, knownValues(grouping));
        }
        t.groups = rows;
    }
    // Summed after shaping: the row for the other units carries their counts, so the cut to twenty
    // loses nothing from the total.
    for (const Group &g : t.groups) {
        t.total += g.count;
        t.totalStillOut += g.stillOut;
    }
    return t;
}

Table count(Connection &db, Grouping grouping, const Period &period)
{
    // A period that ends before it starts runs no statement. From the 20th back to the 10th of one
    // month still shows that month, with 0.
    if (period.from > period.to)
        return shape(grouping, period, {});
    return shape(grouping, period, groupedRows(db, groupedStatement(grouping, period), grouping == Grouping::Reader));
}

Average daysToArchive(Connection &db, const Period &p)
{
    // The lower bound leaves out null and the empty date alike. Only the date parts count: in on
    // the 5th at 23:00 and archived on the 7th at 01:00 is 2 days.
    return average(db, QStringLiteral("select avg(%1-%2) as 平均天数,count(*) as 件数 from 收文登记表 where %3 AND "
                                      "存档时间>=#1900-1-1#")
                           .arg(dayNumber(QStringLiteral("存档时间")), dayNumber(QStringLiteral("来文时间")), inPeriod(p)));
}

Average daysToReturn(Connection &db, const Period &p)
{
    return average(db, QStringLiteral("select avg(%1-%2) as 平均天数,count(*) as 件数 from 收文登记表 as A,传阅登记表 as B "
                                      "WHERE A.登记号=B.登记号 AND %3 AND B.返回时间>=#1900-1-1# AND B.传阅时间>=#1900-1-1#")
                           .arg(dayNumber(QStringLiteral("B.返回时间")), dayNumber(QStringLiteral("B.传阅时间")),
                                inPeriod(p, QStringLiteral("A."))));
}

} // namespace Statistics
