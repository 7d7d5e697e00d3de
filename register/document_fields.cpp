/*
 * Describes the document form as data: one table row per field, from which the windows build,
 * fill, store and clear their controls. The item lists feed the Choice rows, and a null rectangle
 * keeps a field out of a window. Callers walk the whole table or look up one row by column, then
 * derive the name of a companion control from the row itself. The table is constant once built, so
 * pointers to its rows may be kept.
 */
#include "register/document_fields.h"

namespace DocumentFields {

namespace {

const QStringList kSources = {
    QStringLiteral("机要送达"), QStringLiteral("普通信函"), QStringLiteral("邮政快递"), QStringLiteral("其他快递"),
    QStringLiteral("OA系统"),   QStringLiteral("领取"),     QStringLiteral("他人转达"), QStringLiteral("其他方式"),
};
const QStringList kSecrecy = {QStringLiteral("明电"), QStringLiteral("秘密"), QStringLiteral("机密"),
                              QStringLiteral("绝密")};
const QStringList kUrgency = {QStringLiteral("平急"), QStringLiteral("加急"), QStringLiteral("特急"),
                              QStringLiteral("特提")};

// A default QRect has width and height 0, so isNull() holds and shownIn() is false. Groups 3 and 4
// use it to stay out of the register window.
constexpr QRect kNowhere;

} // namespace

// The list is built on the first call and lives until the program ends. DocumentForm keeps the
// address of each row it shows, so the list must stay static and unchanged. Row order within a
// group sets creation order, and with it the Tab order.
const QList<Field> &all()
{
    using enum Kind;
    using enum Use;
    // column, caption, control, kind, use, group, place in the register window, place in the
    // edit window, then what the kind needs.
    static const QList<Field> fields = {
        {"登记号", "登记号", "编辑框_登记号", Text, Own, 1, {80, 24, 104, 24}, {80, 24, 104, 24}},
        {"来文时间", "来文时间", "编辑框_来文时间", Date, Stored, 1, {263, 24, 110, 24}, {261, 23, 110, 24}, 129},
        {"发文时间", "发文时间", "编辑框_发文时间", Date, Stored, 1, {472, 24, 110, 24}, {472, 24, 110, 24}, 129},
        {"来文单位", "来文单位", "编辑框_来文单位", Unit, Stored, 1, {80, 52, 296, 24}, {80, 51, 295, 24}},
        {"来文字号", "来文字号", "编辑框_来文字号", Text, Stored, 1, {471, 52, 129, 24}, {471, 51, 129, 24}},
        {"来源途径", "来源途径", "组合框_来源途径", Choice, Stored, 1, {79, 80, 129, 20}, {79, 78, 129, 20}, 0, kSources},
        {"来文份数", "来文份数", "编辑框_来文份数", Count, Stored, 1, {323, 80, 69, 24}, {303, 78, 88, 24}},
        {"来文页数", "来文页数", "编辑框_来文页数", Count, Stored, 1, {472, 80, 128, 24}, {472, 78, 128, 24}},
        {"秘级", "秘级", "组合框_秘级", Choice, Stored, 1, {79, 106, 129, 20}, {80, 106, 127, 20}, 0, kSecrecy},
        {"缓急程度", "缓急程度", "组合框_缓急程度", Choice, Stored, 1, {322, 106, 73, 20}, {304, 106, 88, 20}, 0, kUrgency},
        {"登记人", "登记人", "编辑框_登记人", Text, Stored, 1, {472, 106, 128, 24}, {472, 104, 128, 24}},
        {"来文标题", "来文标题", "编辑框_来文标题", LongText, Stored, 2, {72, 16, 528, 40}, {72, 16, 528, 40}},
        {"来文摘要", "来文摘要", "编辑框_来文摘要", LongText, Stored, 2, {72, 62, 528, 64}, {72, 60, 528, 52}},
        {"附件说明", "附件说明", "编辑框_附件说明", LongText, Stored, 2, {72, 132, 528, 44}, {72, 115, 528, 44}},
        {"存放路径", "文件路径", "编辑框_文件路径", Text, Own, 2, {72, 185, 408, 25}, {72, 161, 408, 25}},
        {"拟办意见", nullptr, "编辑框_拟办意见", LongText, Stored, 3, kNowhere, {8, 24, 592, 64}},
        {"存档时间", "存档时间", "编辑框_存档时间", Date, Stored, 4, kNowhere, {64, 20, 96, 24}, 112, {}, true},
        {"存档编号", "存档编号", "编辑框_存档编号", Text, Stored, 4, kNowhere, {280, 21, 100, 24}},
        {"存档人", "存档人", "编辑框_存档人", Text, Stored, 4, kNowhere, {503, 22, 96, 24}},
        {"存档位置", "存档位置", "编辑框_存档位置", Text, Stored, 4, kNowhere, {64, 48, 536, 24}},
    };
    return fields;
}

// Searches row by row for an exact match of the column, not of the caption: "存放路径" is found, its
// caption "文件路径" is not.
const Field *find(const char *column)
{
    const QString wanted = QString::fromUtf8(column);
    for (const Field &f : all())
        if (QString::fromUtf8(f.column) == wanted)
            return &f;
    return nullptr;
}

// For 编辑框_来文时间 the "_" is at index 3, so mid(4) leaves 来文时间 and a Date gives 日期框_来文时间. Without a
// "_", indexOf gives -1 and mid(0) keeps the whole name.
QString companionName(const Field &field)
{
    const QString name = QString::fromUtf8(field.control);
    const QString rest = name.mid(name.indexOf(QLatin1Char('_')) + 1);
    return (field.kind == Kind::Date ? QStringLiteral("日期框_") : QStringLiteral("组合框_")) + rest;
}

} // namespace DocumentFields
