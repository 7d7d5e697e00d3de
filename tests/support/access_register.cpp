/*
 * Builds the rows of a register from the table name and row number alone, so nothing has to be
 * kept between writing a file and checking it. tables() joins three parallel choices by table
 * name: columnsOf, rowCount and sourceRow, which must agree in column order and row range. The
 * writer calls back into sourceRow for each row, while storedRow starts from the same values and
 * recasts them to the form a restore yields.
 */
#include "tests/support/access_register.h"

#include "records/schema.h"

#include <QDateTime>

namespace AccessRegister {

namespace {

using JetWriter::Column;
using JetWriter::Type;

// UTC has no daylight-saving gaps, so each wall-clock time given here exists and reaches the file
// unshifted.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QString longAbstract()
{
    static const QString text = [] {
        QString s = QStringLiteral("关于“来文摘要”的说明：");
        // Each sentence carries the length reached before it, starting with 12 after the heading,
        // so a lost or swapped piece of the text changes the result.
        while (s.size() < kLongAbstract)
            s += QStringLiteral("各单位〔2024〕第%1号文件‘逐字’保存。").arg(s.size());
        // The last sentence may overshoot; the cut makes the length exact.
        return s.left(kLongAbstract);
    }();
    return text;
}

QList<Column> columnsOf(const QString &table)
{
    // The writer pairs values with columns by position, so a column added or moved here needs the
    // same change in sourceRow.
    const Type T = Type::Text, M = Type::Memo, L = Type::Long, D = Type::DateTime;
    QList<std::pair<const char *, Type>> c;
    if (table == Schema::kDocuments)
        c = {{"登记号", T}, {"登记人", T}, {"来文时间", D}, {"发文时间", D}, {"来文单位", T}, {"来文字号", T},
             {"来源途径", T}, {"来文份数", L}, {"来文页数", L}, {"秘级", T}, {"缓急程度", T}, {"来文标题", T},
             {"来文摘要", M}, {"附件说明", T}, {"存放路径", T}, {"处理状态", T}, {"拟办意见", M}, {"存档时间", D},
             {"存档编号", T}, {"存档人", T}, {"存档位置", T}};
    else if (table == Schema::kCirculation)
        c = {{"登记号", T}, {"传阅序号", T}, {"传阅时间", D}, {"阅文人员", T}, {"阅文意见", T},
             {"返回时间", D}, {"备注", T}, {"记录顺序", L}};
    else if (table == Schema::kUsers)
        c = {{"用户编号", L}, {"用户名称", T}, {"用户密码", T}, {"所在单位", T}, {"所在部门", T}};
    else if (table == Schema::kSenderUnits)
        c = {{"单位编号", L}, {"单位名称", T}};
    else
        c = {{"处理笺标题", T}};
    QList<Column> out;
    for (const auto &[name, type] : c)
        out.append({QString::fromUtf8(name), type});
    return out;
}

// Document r with its dates as QDateTime.
QVariantList document(qint64 r)
{
    // 1899-12-30 is day 0 of the file's dates. 1899-12-29 06:00 is stored as -1.25: the day is
    // negative, yet the time still counts away from zero.
    static const QDateTime special[] = {at(100, 1, 1), at(1899, 12, 30), at(1940, 6, 3), at(1899, 12, 29, 6, 0, 0),
                                        at(2026, 12, 13, 9, 30, 15)};
    // Days stop at 28 so that every month has them: row 30 gives 2024-07-03.
    const QDateTime arrived = r < 5 ? special[r] : at(2024, 1 + r % 12, 1 + r % 28, 0, 0, 0);
    // An invalid QVariant is what the writer stores as a null.
    const QVariant none;
    const QString number = QStringLiteral("2024%1").arg(r, 5, 10, QLatin1Char('0'));
    return {number,
            r % 3 ? QVariant(QStringLiteral("张三")) : QVariant(QStringLiteral("admin")),
            arrived,
            r == 2 ? none : QVariant(at(2023, 12, 1 + r % 28)),
            QStringLiteral("北京市财政局〔办公厅〕"),
            QStringLiteral("京财〔2024〕%1号").arg(r),
            QStringLiteral("机要送达"),
            r % 7,
            r % 4 ? QVariant(r % 50) : none,
            QStringLiteral("秘密"),
            QStringLiteral("特急"),
            QStringLiteral("关于“%1”的'通知'\"%2\"").arg(r).arg(r % 9),
            r == 1 ? QVariant(longAbstract()) : r == 3 ? none : QVariant(QStringLiteral("摘要 summary %1 「」").arg(r)),
            r == 4 ? QVariant(QStringLiteral("")) : none, // an empty text, not a null
            r % 5 ? QVariant(QStringLiteral("\\file\\%1-京财〔2024〕%2号.pdf").arg(number).arg(r)) : none,
            r % 2 ? QStringLiteral("传阅中") : QStringLiteral("新登记"),
            QStringLiteral("OK, 同意 %1 – please read").arg(r),
            r % 10 == 0 ? QVariant(at(2025, 2, 3)) : none,
            r % 10 == 0 ? QVariant(QStringLiteral("档%1").arg(r)) : none,
            none,
            r % 10 == 0 ? QVariant(QStringLiteral("三楼 A-1")) : none};
}

QVariantList handOver(qint64 r, int perDocument)
{
    // Hand-overs of one document are consecutive: with two per document, row 5 is the second
    // hand-over of document 2, at 10:15:30, with 记录顺序 11. The number built from doc must keep the
    // format used in document(), or the two tables no longer join. The hour 8 + n stays valid up
    // to 15 hand-overs per document.
    const qint64 doc = r / perDocument;
    const int n = int(r % perDocument) + 1;
    return {QStringLiteral("2024%1").arg(doc, 5, 10, QLatin1Char('0')),
            QString::number(n),
            at(2024, 3, 1 + doc % 28, 8 + n, 15, 30),
            QStringLiteral("读者%1").arg(n),
            n == 1 ? QVariant(QStringLiteral("已阅，请“办理”")) : QVariant(),
            n == 1 ? QVariant(at(100, 1, 1)) : QVariant(at(2024, 4, 1 + doc % 28, 17, 0, 0)),
            QVariant(),
            r * 2 + 1}; // 记录顺序 with gaps
}

QVariantList sourceRow(const QString &table, qint64 r, Size size)
{
    if (table == Schema::kDocuments)
        return document(r);
    if (table == Schema::kCirculation)
        return handOver(r, size.perDocument);
    if (table == Schema::kUsers) {
        const QVariantList users[] = {{1, QStringLiteral("admin"), QStringLiteral("kelup"), QStringLiteral("市政府"), QStringLiteral("办公室")},
                                      {2, QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("市政府"), QVariant()},
                                      {5, QStringLiteral("李四"), QStringLiteral("l's\"4"), QStringLiteral("市委"), QStringLiteral("秘书科")}};
        // r is not checked here; rowCount's 3 keeps it inside the array.
        return users[r];
    }
    if (table == Schema::kSenderUnits) {
        const QVariantList units[] = {{1, QStringLiteral("北京市财政局")}, {3, QStringLiteral("上海市教委〔直属〕")},
                                      {4, QStringLiteral("O'Brien & Co.")}};
        return units[r];
    }
    return {QStringLiteral("某某市人民政府办公室“文件处理笺”")};
}

} // namespace

qint64 rowCount(const QString &table, Size size)
{
    if (table == Schema::kDocuments)
        return size.documents;
    // Widened before multiplying, so large sizes do not overflow int.
    if (table == Schema::kCirculation)
        return qint64(size.documents) * size.perDocument;
    if (table == Schema::kUsers || table == Schema::kSenderUnits)
        return 3;
    return 1;
}

// Pass the size the file was written with: another perDocument maps the same r to a different
// hand-over.
QVariantList storedRow(const QString &table, qint64 r, Size size)
{
    QVariantList row = sourceRow(table, r, size);
    for (QVariant &v : row) {
        // Texts and nulls match no branch and pass unchanged, which keeps an empty text distinct
        // from a null.
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            // The year is padded to four digits, so year 100 becomes "0100-01-01 00:00:00".
            v = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", dt.date().year(), dt.date().month(), dt.date().day(),
                                  dt.time().hour(), dt.time().minute(), dt.time().second());
        } else if (v.typeId() == QMetaType::Int) {
            // Literals such as the user numbers are int while computed values are qint64; both end
            // up as one type for comparison.
            v = QVariant::fromValue<qint64>(v.toInt());
        } else if (v.typeId() == QMetaType::LongLong) {
            v = QVariant::fromValue<qint64>(v.toLongLong());
        }
    }
    return row;
}

QList<JetWriter::Table> tables(Size size)
{
    QList<JetWriter::Table> out;
    // The name is captured by copy because the writer asks for rows after this loop has ended.
    for (const QString &name : {Schema::kReportInfo, Schema::kCirculation, Schema::kSenderUnits, Schema::kDocuments, Schema::kUsers})
        out.append({name, columnsOf(name), rowCount(name, size), [name, size](qint64 r) { return sourceRow(name, r, size); }});
    return out;
}

// The writer truncates the file before it makes any row, so a failure can leave an incomplete file
// at path.
bool write(const QString &path, Size size, const JetWriter::Options &options)
{
    return JetWriter::write(path, tables(size), options);
}

} // namespace AccessRegister
