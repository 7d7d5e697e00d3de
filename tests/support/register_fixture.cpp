/*
 * Fills the tables 收文登记表 and 传阅登记表 through Recordset, one new row for each call: open the table,
 * addNew, set the fields, update, close. writeListFixture() uses both helpers to build a fixed
 * register of twelve documents, four of them with hand-overs, joined by 登记号. Documents go in
 * first, then their hand-overs. Tests may count, sort and search these rows, so changing one value
 * can change several expected results.
 */
#include "tests/support/register_fixture.h"

#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/recordset.h"

namespace {
// An empty text becomes DateText's empty date, not a null field; other text must have the form
// 2026-01-05, or the QDate is invalid.
QDateTime day(const QString &text)
{
    return text.isEmpty() ? DateText::emptyDate() : DateText::wallClock(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
}
} // namespace

void addDocument(Connection &db, const FixtureDocument &d)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表"));
    rs.addNew();
    rs.setText("登记号", d.number);
    rs.setText("登记人", QStringLiteral("admin"));
    // Both dates come from d.arrived, so 来文时间 and 发文时间 are equal in each row, and both are the
    // empty date for 202600009.
    rs.setDate("来文时间", day(d.arrived), true);
    rs.setDate("发文时间", day(d.arrived), true);
    rs.setText("来文单位", d.unit);
    rs.setText("来文字号", d.reference);
    rs.setText("来源途径", QStringLiteral("机要送达"));
    rs.setInteger("来文份数", d.copies);
    rs.setInteger("来文页数", d.pages);
    rs.setText("秘级", d.secrecy);
    rs.setText("缓急程度", d.urgency);
    rs.setText("来文标题", d.title);
    // Made from the number, for example 摘要202600001, so a search for a summary can find exactly
    // one document.
    rs.setText("来文摘要", QStringLiteral("摘要") + d.number);
    // In the list fixture only 202600010 skips this.
    if (!d.state.isEmpty())
        rs.setText("处理状态", d.state);
    // The archive number decides for all four fields: a place, person or date given without it is
    // not written. In the list fixture 202600008 and 202600009 have one.
    if (!d.archiveNumber.isEmpty()) {
        rs.setText("存档编号", d.archiveNumber);
        rs.setText("存档位置", d.archivePlace);
        rs.setText("存档人", d.archivedBy);
        rs.setDate("存档时间", day(d.archived), true);
    }
    rs.update();
    rs.close();
}

void addHandOver(Connection &db, const FixtureHandOver &h)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 传阅登记表"));
    rs.addNew();
    rs.setText("登记号", h.number);
    rs.setText("传阅序号", h.sequence);
    // The text must match the pattern digit for digit, with zeros in front; otherwise the
    // QDateTime is invalid.
    rs.setDate("传阅时间", QDateTime::fromString(h.handedAt, QStringLiteral("yyyy-MM-dd hh:mm")), false);
    if (!h.reader.isEmpty())
        rs.setText("阅文人员", h.reader);
    // Written for hand-overs of ended documents too, so 传阅结束 shows in 处理状态 alone and not in a
    // return time.
    rs.setDate("返回时间", DateText::emptyDate(), false);
    rs.update();
    rs.close();
}

// The hand-over loop below pads the day to two digits: i = 1 gives 2026-01-02 08:15 and 读者1, i =
// 10 gives 2026-01-11 08:15 and 读者10. Without the padding, "2026-01-2" would not fit the pattern
// in addHandOver().
void writeListFixture(Connection &db)
{
    const QString nw = QStringLiteral("新登记"), signed_ = QStringLiteral("已签拟办"), circ = QStringLiteral("传阅中"),
                  ended = QStringLiteral("传阅结束"), arch = QStringLiteral("已存档");
    // Entries that stop at the title take one copy, one page, 明电 and 平急 from the struct's
    // defaults; the archived ones repeat these because values are matched by position. The "%" in
    // 202600002, the "_" in 202600003 and the apostrophes in 202600010 have a special meaning in
    // LIKE patterns or SQL strings. Arrival dates do not follow the numbers: 202600006 and
    // 202600007 lie on either side of New Year, and 202600005 arrived before 202600002.
    const FixtureDocument docs[] = {
        {QStringLiteral("202600001"), nw, QStringLiteral("2026-01-05"), QStringLiteral("北京市财政局"), QStringLiteral("京财[2026]1号"), QStringLiteral("关于预算编制的通知"), 2, 10, QStringLiteral("秘密"), QStringLiteral("加急")},
        {QStringLiteral("202600002"), nw, QStringLiteral("2026-02-10"), QStringLiteral("安徽省教育厅"), QStringLiteral("皖教5号"), QStringLiteral("招生工作100%完成的报告")},
        {QStringLiteral("202600003"), signed_, QStringLiteral("2026-03-01"), QStringLiteral("长沙市人民政府"), QStringLiteral("长政_7号"), QStringLiteral("会议通知")},
        {QStringLiteral("202600004"), circ, QStringLiteral("2026-03-02"), QStringLiteral("东莞市档案馆"), QStringLiteral("东档3号"), QStringLiteral("关于传阅的通知")},
        // In circulation, but no hand-over was ever recorded.
        {QStringLiteral("202600005"), circ, QStringLiteral("2026-01-20"), QStringLiteral("鄂州市科技局"), QStringLiteral("鄂科1号"), QStringLiteral("科技项目申报")},
        {QStringLiteral("202600006"), ended, QStringLiteral("2025-12-31"), QStringLiteral("福州市统计局"), QStringLiteral("福统9号"), QStringLiteral("年度总结")},
        {QStringLiteral("202600007"), ended, QStringLiteral("2026-01-01"), QStringLiteral("广州市民政局"), QStringLiteral("穗民2号"), QStringLiteral("通知汇编")},
        {QStringLiteral("202600008"), arch, QStringLiteral("2026-02-01"), QStringLiteral("海口市商务局"), QStringLiteral("海商4号"), QStringLiteral("存档通知"), 1, 1, QStringLiteral("明电"), QStringLiteral("平急"), QStringLiteral("DA-001"), QStringLiteral("一号柜"), QStringLiteral("admin"), QStringLiteral("2026-04-01")},
        // Archived, arrival date left empty.
        {QStringLiteral("202600009"), arch, QString(), QStringLiteral("济南市水利局"), QStringLiteral("济水6号"), QStringLiteral("档案目录"), 1, 1, QStringLiteral("明电"), QStringLiteral("平急"), QStringLiteral("DA-002"), QStringLiteral("二号柜"), QStringLiteral("admin"), QStringLiteral("2026-04-02")},
        // Appended by the importer without a state.
        {QStringLiteral("202600010"), QString(), QStringLiteral("2026-01-15"), QStringLiteral("昆明市交通局"), QStringLiteral("昆交8号"), QStringLiteral("O'Brien's note")},
        {QStringLiteral("202600011"), signed_, QStringLiteral("2026-05-01"), QStringLiteral("兰州市审计局"), QStringLiteral("兰审1号"), QStringLiteral("请示")},
        {QStringLiteral("202600012"), circ, QStringLiteral("2026-02-20"), QStringLiteral("南京市人社局"), QStringLiteral("宁人2号"), QStringLiteral("培训安排")},
    };
    // Rows are added in the order of their numbers, so sorting by date gives a visibly different
    // order.
    for (const auto &d : docs)
        addDocument(db, d);

    // Two hand-overs at different times: the latest reader is 王五, not 张三.
    addHandOver(db, {QStringLiteral("202600004"), QStringLiteral("1"), QStringLiteral("2026-03-03 09:00"), QStringLiteral("张三")});
    addHandOver(db, {QStringLiteral("202600004"), QStringLiteral("2"), QStringLiteral("2026-03-04 10:30"), QStringLiteral("王五")});
    // Ten hand-overs of one document: "10" sorts before "2" as text, the latest is the
    // one added last.
    for (int i = 1; i <= 10; ++i)
        addHandOver(db, {QStringLiteral("202600006"), QString::number(i),
                         QStringLiteral("2026-01-%1 08:15").arg(i + 1, 2, 10, QLatin1Char('0')),
                         QStringLiteral("读者%1").arg(i)});
    addHandOver(db, {QStringLiteral("202600007"), QStringLiteral("1"), QStringLiteral("2026-01-02 09:00"), QStringLiteral("李四")});
    // No reader here, between two hand-overs that have one; the latest is still 赵六.
    addHandOver(db, {QStringLiteral("202600007"), QStringLiteral("2"), QStringLiteral("2026-01-03 09:00"), QString()});
    addHandOver(db, {QStringLiteral("202600007"), QStringLiteral("3"), QStringLiteral("2026-01-04 14:05"), QStringLiteral("赵六")});
    // One hand-over only, while 202600005 in the same state has none.
    addHandOver(db, {QStringLiteral("202600012"), QStringLiteral("1"), QStringLiteral("2026-02-21 08:00"), QStringLiteral("钱七")});
}
