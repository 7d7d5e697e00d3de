/*
 * Holds the fixed names the search panel offers and checks a request against them before it is
 * read. Each name list is built once, on first use, and handed out by reference; namesAreOffered
 * looks columns up in those same lists, so a name removed from one of them also makes requests
 * that use it be turned down.
 */
#include "lists/list_queries.h"


namespace ListQueries {

const QStringList &tabTexts()
{
    static const QStringList t = {QStringLiteral("全部文件"),     QStringLiteral("新登记文件"),
                                  QStringLiteral("已签拟办文件"), QStringLiteral("传阅中文件"),
                                  QStringLiteral("传阅结束文件"), QStringLiteral("已存档文件")};
    return t;
}

const QStringList &keywordColumns()
{
    static const QStringList c = {QStringLiteral("登记号"),   QStringLiteral("来文单位"), QStringLiteral("来文字号"),
                                  QStringLiteral("来文标题"), QStringLiteral("存档编号"), QStringLiteral("存档位置"),
                                  QStringLiteral("来源途径"), QStringLiteral("附件内容")};
    return c;
}

const QStringList &dateColumns()
{
    static const QStringList c = {QStringLiteral("来文时间"), QStringLiteral("发文时间"), QStringLiteral("存档时间")};
    return c;
}

const QStringList &sortColumns()
{
    static const QStringList c = {QStringLiteral("登记号"),   QStringLiteral("登记人"),   QStringLiteral("来文时间"),
                                  QStringLiteral("来文单位"), QStringLiteral("来文字号"), QStringLiteral("来文标题"),
                                  QStringLiteral("来文摘要"), QStringLiteral("存档时间"), QStringLiteral("传阅时间")};
    return c;
}

QString text(const Inputs &in) { return ListStatements::accessText(in); }

bool namesAreOffered(const Inputs &in)
{
    if (!sortColumns().contains(in.sortColumn))
        return false;
    // The match is exact, letter case included: "asc" is refused.
    if (in.direction != QLatin1String("ASC") && in.direction != QLatin1String("DESC"))
        return false;
    // A keyword or date column is checked only when the mode uses it, so a leftover one does not
    // turn down a plain list.
    if (hasKeyword(in.mode) && !keywordColumns().contains(in.keywordColumn))
        return false;
    if (hasDateRange(in.mode) && !dateColumns().contains(in.dateColumn))
        return false;
    return in.view >= 0 && in.view < kViewCount;
}

} // namespace ListQueries
