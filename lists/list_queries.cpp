/*
 * Builds the select statement behind each tab of the main list from the choices in Inputs. text()
 * picks a builder by view: allView and stateView read 收文登记表 alone and share plainFilter, while
 * circulationView joins it with 传阅登记表 and slots its conditions between a fixed head and a fixed
 * tail. Names, dates and keyword are joined into the text as they come, so the keyword must arrive
 * escaped. text() does not check the names itself; namesAreOffered is the separate test for that.
 */
#include "lists/list_queries.h"

#include "records/schema.h"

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
                                  QStringLiteral("来源途径")};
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

namespace {

const QString kCols = QStringLiteral("登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度");

// Gives for example "登记号 DESC". circulationView puts "A." directly in front of it, so the column
// has to be one bare name.
QString order(const Inputs &in) { return in.sortColumn + QLatin1Char(' ') + in.direction; }

// The filter of views 0, 1, 2 and 5, after "where " or after "处理状态='...' AND ".
// `like` is " like '%" or, in view 1, " like'%".
QString plainFilter(const Inputs &in, const QString &like)
{
    // The closing %' completes what `like` opened: column 来文单位 with keyword 教育 becomes 来文单位 like
    // '%教育%', a match anywhere in the field.
    const QString keyword = in.keywordColumn + like + in.keyword + QStringLiteral("%'");
    // Both ends belong to the range, and # marks a date literal for the engine: 来文时间>=#2024-3-1#
    // AND 来文时间<=#2024-3-7#.
    const QString range = in.dateColumn + QStringLiteral(">=#") + in.rangeStart + QStringLiteral("# AND ") +
                          in.dateColumn + QStringLiteral("<=#") + in.rangeEnd + QLatin1Char('#');
    switch (in.mode) {
    case ListSearch::Keyword:
        return keyword;
    case ListSearch::DateRange:
        return range;
    case ListSearch::KeywordAndDateRange:
        return keyword + QStringLiteral(" AND ") + range;
    case ListSearch::None:
        break;
    }
    // An empty text means no condition; both callers test for it so that no dangling "where" or
    // "AND" is left before ORDER BY.
    return {};
}

QString stateView(const Inputs &in, const QString &columns, const QString &state, const QString &like)
{
    // The state condition is there in every mode, so a filter can join it with AND; allView has no
    // such condition and must bring its own "where".
    QString q = QStringLiteral("select ") + columns + QStringLiteral(" from 收文登记表 where 处理状态='") + state +
                QLatin1Char('\'');
    const QString filter = plainFilter(in, like);
    if (!filter.isEmpty())
        q += QStringLiteral(" AND ") + filter;
    return q + QStringLiteral(" ORDER BY ") + order(in);
}

QString allView(const Inputs &in)
{
    QString q = QStringLiteral("select ") + kCols + QStringLiteral(",处理状态 from 收文登记表");
    const QString filter = plainFilter(in, QStringLiteral(" like '%"));
    if (!filter.isEmpty())
        q += QStringLiteral(" where ") + filter;
    return q + QStringLiteral(" ORDER BY ") + order(in);
}

// Views 3 and 4 join each document with its latest hand-over.
QString circulationView(const Inputs &in, const QString &head)
{
    // The subquery keeps the hand-over with the highest 记录顺序 of each document, so a document
    // handed over five times does not fill five rows. The text ends in "A." because the sort
    // column follows at once and 登记号 exists in both tables.
    static const QString latest = QStringLiteral(
        "B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号) ORDER BY A.");
    const QString keyword = QStringLiteral("A.") + in.keywordColumn + QStringLiteral(" like '%") + in.keyword +
                            QStringLiteral("%' AND ");
    const QString range = QStringLiteral("(A.") + in.dateColumn + QStringLiteral(">=#") + in.rangeStart +
                          QStringLiteral("# AND A.") + in.dateColumn + QStringLiteral("<=#") + in.rangeEnd +
                          QStringLiteral("#) AND ");
    // Each condition carries its own trailing AND. As the tail follows in every mode, either, both
    // or neither can be put in without further tests.
    QString q = head;
    if (hasKeyword(in.mode))
        q += keyword;
    if (hasDateRange(in.mode))
        q += range;
    return q + latest + order(in);
}

} // namespace

QString text(const Inputs &in)
{
    // This head and the next end in "AND ", so they are complete only once circulationView has
    // added its tail.
    static const QString j3 = QStringLiteral(
        "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间,B.阅文人员 as 当前阅文人 from "
        "收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='") + Schema::kInCirculation +
        QStringLiteral("' AND ");
    // 传阅人数 counts the hand-overs with a reader filled in, not distinct readers: someone who had
    // the document twice counts twice.
    static const QString j4 = QStringLiteral(
        "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间 as 最后传阅时间,B.阅文人员 as "
        "最后阅文人,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) as 传阅人数 from 收文登记表 as "
        "A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='") + Schema::kCirculationEnded +
        QStringLiteral("' AND ");
    switch (in.view) {
    case AllDocuments:
        return allView(in);
    case NewlyRegistered:
        return stateView(in, kCols, Schema::kNewlyRegistered, QStringLiteral(" like'%"));
    case OpinionSigned:
        return stateView(in, kCols, Schema::kOpinionSigned, QStringLiteral(" like '%"));
    case InCirculation:
        return circulationView(in, j3);
    case CirculationEnded:
        return circulationView(in, j4);
    case Archived:
        return stateView(in, kCols + QStringLiteral(",存档时间,存档编号,存档位置,存档人"), Schema::kArchived,
                         QStringLiteral(" like '%"));
    default:
        return {};
    }
}

// A column is checked only when the mode uses it, so a leftover keyword column does no harm in a
// plain date search. The comparison is exact: "asc" is refused. The keyword and the dates are not
// judged here.
bool namesAreOffered(const Inputs &in)
{
    if (!sortColumns().contains(in.sortColumn))
        return false;
    if (in.direction != QLatin1String("ASC") && in.direction != QLatin1String("DESC"))
        return false;
    if (hasKeyword(in.mode) && !keywordColumns().contains(in.keywordColumn))
        return false;
    if (hasDateRange(in.mode) && !dateColumns().contains(in.dateColumn))
        return false;
    return in.view >= 0 && in.view < kViewCount;
}

} // namespace ListQueries
