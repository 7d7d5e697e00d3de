#include "tests/statistics/statistics_fixture.h"

#include "records/connection.h"
#include "records/date_text.h"
#include "records/recordset.h"

namespace StatisticsFixture {

namespace {
QDateTime at(const QString &text, const QString &form)
{
    return DateText::wallClock(QDateTime::fromString(text, form).date(), QDateTime::fromString(text, form).time());
}
} // namespace

void add(Connection &db, const Doc &d)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表"));
    rs.addNew();
    rs.setText("登记号", d.number);
    rs.setDate("来文时间", at(d.arrived, QStringLiteral("yyyy-MM-dd")), true);
    rs.setText("来文单位", d.unit);
    if (!d.state.isEmpty())
        rs.setText("处理状态", d.state);
    rs.setText("来源途径", d.source);
    rs.setText("秘级", d.secrecy);
    rs.setText("来文标题", d.title.isEmpty() ? QStringLiteral("标题") + d.number : d.title);
    if (!d.archived.isEmpty())
        rs.setDate("存档时间", at(d.archived, QStringLiteral("yyyy-MM-dd")), true);
    rs.update();
    rs.close();
}

void add(Connection &db, const Out &h)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 传阅登记表"));
    rs.addNew();
    rs.setText("登记号", h.number);
    rs.setText("传阅序号", h.sequence);
    rs.setDate("传阅时间", at(h.handedAt, QStringLiteral("yyyy-MM-dd hh:mm")), false);
    rs.setText("阅文人员", h.reader);
    if (h.returnedAt.isEmpty())
        rs.setDate("返回时间", DateText::emptyDate(), false);
    else if (h.returnedAt != QLatin1String("null"))
        rs.setDate("返回时间", at(h.returnedAt, QStringLiteral("yyyy-MM-dd hh:mm")), false);
    rs.update();
    rs.close();
}

void write(Connection &db)
{
    const QString circ = QStringLiteral("传阅中"), arch = QStringLiteral("已存档");
    const QString post = QStringLiteral("机要送达"), open = QStringLiteral("明电");
    // October and December 2026; none in September or November.
    add(db, Doc{"202600001", "2026-10-05", QStringLiteral("北京市ABC局"), circ, post, open, QStringLiteral("关于催办的通知")});
    add(db, Doc{"202600002", "2026-10-20", QStringLiteral("北京市ＡＢＣ局"), circ, post, QStringLiteral("秘密")});
    add(db, Doc{"202600003", "2026-12-01", QStringLiteral("北京市ABC局"), arch, post, open, {}, "2027-03-01"});
    add(db, Doc{"202600004", "2026-12-31", QString(), QString(), QStringLiteral("传真"), open});
    // Out exactly three days, and four days (the threshold is three).
    add(db, Out{"202600001", "1", "2026-12-10 09:00", QStringLiteral("张三"), ""});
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
