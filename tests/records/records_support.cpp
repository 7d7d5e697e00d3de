/*
 * Fills and reads a register through Recordset, so a test's rows pass through the same layer as
 * the program's own. Each row goes through addRow: addDocument puts the register number in front
 * of the other fields, and seedCirculation builds its small register from both. readColumn and
 * countRows run a query and hand back plain values. The functions keep no state between calls; the
 * caller owns the connection and must have opened it first.
 */
#include "tests/records/records_support.h"

#include "records/schema.h"
#include "records/text/date_text.h"

#include <QFile>
#include <QRandomGenerator>

namespace RecordsTests {

QDateTime dt(int y, int mo, int d, int h, int mi, int s)
{
    return DateText::wallClock(QDate(y, mo, d), QTime(h, mi, s));
}

bool addRow(Connection &db, const QString &table, const Fields &fields)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from ") + table);
    rs.addNew();
    for (const auto &[name, value] : fields) {
        // The setter follows the variant's exact type, not the column's: dt(2024, 3, 7) goes to
        // setDate and an int to setInteger, while the "1" given for 传阅序号 goes in as text, as would
        // a qint64.
        if (value.typeId() == QMetaType::QDateTime)
            rs.setDate(name, value.toDateTime(), false);
        else if (value.typeId() == QMetaType::Int)
            rs.setInteger(name, value.toInt());
        else
            rs.setText(name, value.toString());
    }
    // The result is that of update() alone, so false means the row was not stored.
    const bool ok = rs.update();
    rs.close();
    return ok;
}

bool addDocument(Connection &db, const QString &number, const Fields &more)
{
    return addRow(db, Schema::kDocuments, Fields{{QStringLiteral("登记号"), number}} + more);
}

QStringList readColumn(Connection &db, const QString &sql, const FieldRef &field)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    QStringList out;
    // The count is taken once, before the cursor moves. A query on a connection that failed to
    // open counts 0 and gives an empty list, just like a query that finds nothing.
    const int n = rs.recordCount();
    for (int i = 0; i < n; ++i) {
        out << rs.text(field);
        rs.moveNext();
    }
    rs.close();
    return out;
}

int countRows(Connection &db, const QString &sql)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    return rs.recordCount();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure. Empty bytes succeed and leave a file of length 0.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray randomBytes(int n, quint32 seed)
{
    // The same seed gives the same bytes on every run, so a failing test can be repeated.
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

// The header's extern declaration gives this const list external linkage; without it the list
// would be private to this source.
const QStringList kDocumentColumns = {
    QStringLiteral("登记号"),   QStringLiteral("登记人"),   QStringLiteral("来文时间"), QStringLiteral("发文时间"),
    QStringLiteral("来文单位"), QStringLiteral("来文字号"), QStringLiteral("来源途径"), QStringLiteral("来文份数"),
    QStringLiteral("来文页数"), QStringLiteral("秘级"),     QStringLiteral("缓急程度"), QStringLiteral("来文标题"),
    QStringLiteral("来文摘要"), QStringLiteral("附件说明"), QStringLiteral("存放路径"), QStringLiteral("处理状态"),
    QStringLiteral("拟办意见"), QStringLiteral("存档时间"), QStringLiteral("存档编号"), QStringLiteral("存档人"),
    QStringLiteral("存档位置")};

const QStringList kCirculationColumns = {QStringLiteral("登记号"),   QStringLiteral("传阅序号"),
                                         QStringLiteral("传阅时间"), QStringLiteral("阅文人员"),
                                         QStringLiteral("阅文意见"), QStringLiteral("返回时间"),
                                         QStringLiteral("备注"),     QStringLiteral("记录顺序")};

bool seedCirculation(Connection &db)
{
    const QString ended = Schema::kCirculationEnded;
    // The && chain stops at the first row that fails. 202400013 is ended but gets no hand-over
    // below.
    bool ok = addDocument(db, "202400010",
                          {{"来文时间", dt(2024, 3, 7)}, {"来文单位", "北京市"}, {"来文字号", "京1号"},
                           {"来文标题", "甲文件"}, {"处理状态", ended}}) &&
              addDocument(db, "202400011",
                          {{"来文时间", dt(2024, 3, 8)}, {"来文单位", "安徽省"}, {"来文字号", "皖2号"},
                           {"来文标题", "乙文件"}, {"处理状态", ended}}) &&
              addDocument(db, "202400012",
                          {{"来文时间", dt(2024, 3, 7)}, {"来文标题", "丙文件"}, {"处理状态", Schema::kInCirculation}}) &&
              addDocument(db, "202400013", {{"来文时间", dt(2024, 3, 7)}, {"处理状态", ended}});
    const QString c = Schema::kCirculation;
    // The order of these calls matters: the three hand-overs of 202400010 are entered first, third
    // and fifth, between those of other documents. After a failure the rest are skipped.
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 7, 9)}, {"阅文人员", "张三"}});
    ok = ok && addRow(db, c, {{"登记号", "202400011"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 8, 10)}, {"阅文人员", "赵六"}});
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "2"}, {"传阅时间", dt(2024, 3, 8, 8)}});
    ok = ok && addRow(db, c, {{"登记号", "202400012"}, {"传阅序号", "1"}, {"传阅时间", dt(2024, 3, 8, 9)}, {"阅文人员", "孙七"}});
    ok = ok && addRow(db, c, {{"登记号", "202400010"}, {"传阅序号", "3"}, {"传阅时间", dt(2024, 3, 9, 14, 30)}, {"阅文人员", "王五"}});
    return ok;
}

} // namespace RecordsTests
