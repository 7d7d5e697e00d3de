/*
 * Judges the ticks in the column and field lists from plain copies, without touching a window or
 * database. firstFailure compares the numbers of ticks before it compares names, and matchedNames
 * intersects the ticked texts of both lists.
 */
#include "importer/import_checks.h"

#include <algorithm>

namespace ImportChecks {

namespace {

int tickedCount(const QVector<Item> &items)
{
    return int(std::count_if(items.begin(), items.end(), [](const Item &i) { return i.ticked; }));
}

QSet<QString> tickedTexts(const QVector<Item> &items)
{
    QSet<QString> texts;
    for (const Item &i : items)
        if (i.ticked)
            texts.insert(i.text);
    return texts;
}

} // namespace

QString firstFailure(const Selection &s)
{
    if (s.columns.isEmpty())
        return QStringLiteral("还没有读取到EXCEL数据，请先执行读取！");
    if (s.fields.isEmpty())
        return QStringLiteral("还没有读取到数据库字段信息，请先执行读取！");
    const int columns = tickedCount(s.columns);
    const int fields = tickedCount(s.fields);
    if (columns == 0)
        return QStringLiteral("请先选择作为数据导入源的列名！");
    if (fields == 0)
        return QStringLiteral("请先选择需要接收数据的字段！");
    if (columns != fields)
        return QStringLiteral("当前选中的列名和拟接收数据的字段数量不一致，请先保持一致！");
    // One shared name is enough: columns A and B against fields B and C pass the count check with
    // 2 and 2, and only B takes part.
    if (matchedNames(s).isEmpty())
        return QStringLiteral("当前选择的欲接收数据的数据库表字段名称与欲导出数据的EXCEL表列名没有一致的，"
                              "请重新选择数据库表或更换EXCEL表格！");
    return {};
}

QSet<QString> matchedNames(const Selection &s) { return tickedTexts(s.columns).intersect(tickedTexts(s.fields)); }

} // namespace ImportChecks
