/*
 * Turns a panel command into the mode, keyword and direction of a list request. The checks come
 * first and the writing after, so a refused command leaves the request as it was.
 */
#include "lists/search.h"

#include "platform/services.h"
#include "records/text/sql_text.h"

namespace Search {

QString sortDirectionFor(const QString &boxText)
{
    return boxText == QStringLiteral("正序") ? QStringLiteral("ASC") : QStringLiteral("DESC");
}

namespace {

bool keywordGiven(const PanelTexts &p)
{
    if (!p.keyword.isEmpty())
        return true;
    services().inform(QStringLiteral("请输入查询关键词！"));
    return false;
}

bool datesGiven(const PanelTexts &p)
{
    if (!p.startDate.isEmpty() && !p.endDate.isEmpty())
        return true;
    services().inform(QStringLiteral("请选择好起始日期、截止日期！"));
    return false;
}

} // namespace

bool apply(Command command, const PanelTexts &panel, ListRequest &list)
{
    const bool withKeyword = command == Command::Keyword || command == Command::KeywordAndDateRange;
    const bool withDates = command == Command::DateRange || command == Command::KeywordAndDateRange;
    // With both keyword and dates missing, only the keyword message appears.
    if (withKeyword && !keywordGiven(panel))
        return false;
    if (withDates && !datesGiven(panel))
        return false;
    // A command without a keyword leaves the earlier one in the request; the mode tells whether it
    // applies.
    if (withKeyword)
        list.keyword = SqlText::escapeKeyword(panel.keyword);
    // Clear sets neither flag and so ends as None, yet it still takes the panel's direction below.
    list.mode = withKeyword ? (withDates ? ListSearch::KeywordAndDateRange : ListSearch::Keyword)
                               : (withDates ? ListSearch::DateRange : ListSearch::None);
    list.direction = sortDirectionFor(panel.direction);
    return true;
}

} // namespace Search
