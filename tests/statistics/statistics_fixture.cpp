/*
 * Fills a register with documents and hand-overs whose dates and states are fixed, so that tests
 * can expect exact counts. Each row goes through one of two add() overloads, which insert it with
 * a shared helper and then, where the helper's values don't fit, patch one column through
 * rewrite(). The insert has to come first, because the patch finds its row by a select on the
 * stored keys.
 */
#include "tests/statistics/statistics_fixture.h"

#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "tests/support/register_fixture.h"

namespace StatisticsFixture {

namespace {

// Changes one column of the rows `select` finds.
void rewrite(Connection &db, const QString &select, const char *column, const QVariant &value)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(select);
    for (; !rs.atEnd(); rs.moveNext()) {
        rs.setValue(column, value);
        rs.update();
    }
    rs.close();
}

} // namespace

void add(Connection &db, const Doc &d)
{
    // Without a title the number supplies one: 202600002 becomes 标题202600002.
    FixtureDocument f{d.number, d.state, d.arrived, d.unit, QString(), d.title.isEmpty() ? QStringLiteral("标题") + d.number : d.title};
    f.secrecy = d.secrecy;
    if (!d.archived.isEmpty()) {
        f.archiveNumber = QStringLiteral("DA-") + d.number;
        f.archived = d.archived;
    }
    addDocument(db, f);
    if (d.source != QLatin1String("机要送达"))
        rewrite(db, QStringLiteral("select * from 收文登记表 where 登记号='%1'").arg(d.number), "来源途径", d.source);
}

void add(Connection &db, const Out &h)
{
    addHandOver(db, {h.number, h.sequence, h.handedAt, h.reader});
    // An empty return keeps what addHandOver stored; only a real time or "null" needs the patch
    // below.
    if (h.returnedAt.isEmpty())
        return;
    // Both keys are needed: 202600001 alone has three hand-overs.
    const QString select = QStringLiteral("select * from 传阅登记表 where 登记号='%1' AND 传阅序号='%2'").arg(h.number, h.sequence);
    // For "null" this parse gives an invalid time, which the choice below discards in favour of a
    // null value.
    const QDateTime back = DateText::wallClock(QDateTime::fromString(h.returnedAt, QStringLiteral("yyyy-MM-dd hh:mm")).date(),
                                               QDateTime::fromString(h.returnedAt, QStringLiteral("yyyy-MM-dd hh:mm")).time());
    rewrite(db, select, "返回时间", h.returnedAt == QLatin1String("null") ? QVariant() : QVariant(back));
}

void write(Connection &db)
{
    const QString circ = QStringLiteral("传阅中"), arch = QStringLiteral("已存档");
    const QString post = QStringLiteral("机要送达"), open = QStringLiteral("明电");
    // October and December 2026; none in September or November.
    add(db, Doc{"202600001", "2026-10-05", QStringLiteral("北京市ABC局"), circ, post, open, QStringLiteral("关于催办的通知")});
    add(db, Doc{"202600002", "2026-10-20", QStringLiteral("北京市ＡＢＣ局"), circ, post, QStringLiteral("秘密")});
    add(db, Doc{"202600003", "2026-12-01", QStringLiteral("北京市ABC局"), arch, post, open, {}, "2027-03-01"});
    // Arrives on the year's last day, so it counts only if a period includes its end date.
    add(db, Doc{"202600004", "2026-12-31", QString(), QString(), QStringLiteral("传真"), open});
    // Out exactly three days, and four days (the threshold is three).
    add(db, Out{"202600001", "1", "2026-12-10 09:00", QStringLiteral("张三"), ""});
    // Less than 96 hours before 15:00 on the 13th, yet four days out, because calendar days are
    // counted.
    add(db, Out{"202600001", "2", "2026-12-09 18:00", QStringLiteral("李四"), ""});
    // Returned, across a month's end.
    add(db, Out{"202600001", "3", "2026-10-30 08:00", QStringLiteral("李四"), "2026-11-02 16:00"});
    add(db, Out{"202600002", "1", "2026-12-01 10:00", QStringLiteral("张三"), "2026-12-03 09:00"});
    // 返回时间 never written: still out, eleven days.
    add(db, Out{"202600003", "1", "2026-12-02 10:00", QStringLiteral("王五"), "null"});
    // The document is gone.
    add(db, Out{"202600099", "1", "2026-11-01 10:00", QStringLiteral("赵六"), ""});
}

} // namespace StatisticsFixture
