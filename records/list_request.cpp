/*
 * Turns a ListRequest into the Access-style SELECT text of a document list. partsOf() splits the
 * statement into columns, tables, conditions and order; whereOf() joins the conditions, and
 * accessTextUnordered() and accessText() put the text together. Views that show a hand-over read
 * two tables under the aliases A and B, the others read the documents table alone, so column names
 * and conditions must carry the prefix that fits the view. Nothing is kept between calls.
 */
#include "records/list_request.h"

#include "records/scan_texts.h"
#include "records/schema.h"

namespace ListView {

// Empty for a view without a state of its own, such as AllDocuments; partsOf() adds no state
// condition for that view.
QString stateOf(int view)
{
    switch (view) {
    case NewlyRegistered:
        return Schema::kNewlyRegistered;
    case OpinionSigned:
        return Schema::kOpinionSigned;
    case InCirculation:
        return Schema::kInCirculation;
    case CirculationEnded:
        return Schema::kCirculationEnded;
    case Archived:
        return Schema::kArchived;
    default:
        return {};
    }
}

} // namespace ListView

namespace ListStatements {

namespace {

// The search item that looks in the words read from the documents' scans, not in a column.
const QString kScanWords = QStringLiteral("附件内容");

// Must begin with the three characters 登记号, because columnsOf() inserts text by position right
// after them.
const QString kCols = QStringLiteral("登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度");

QString columnsOf(const ListRequest &r)
{
    QString c;
    switch (r.view) {
    case ListView::AllDocuments:
        c = kCols + QStringLiteral(",处理状态");
        break;
    case ListView::InCirculation:
        return QStringLiteral("A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间,B.阅文人员 as 当前阅文人");
    case ListView::CirculationEnded:
        // Inside the subquery the bare 登记号 is the hand-over table's own column, while A.登记号 ties
        // the count to the outer row.
        return QStringLiteral("A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间 as 最后传阅时间,"
                              "B.阅文人员 as 最后阅文人,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) "
                              "as 传阅人数");
    case ListView::Archived:
        c = kCols + QStringLiteral(",存档时间,存档编号,存档位置,存档人");
        break;
    default:
        c = kCols;
    }
    // Position 3 is just after 登记号, giving "登记号,登记人,来文时间,...". The two hand-over views have
    // returned above and never get this column.
    if (r.withRegistrar)
        c.insert(3, QStringLiteral(",登记人"));
    return c;
}

// The search's conditions on the documents known by `qualifier` ("" or "A.").
// `like` is " like '%" or, in the view of the newly registered, " like'%"; the views
// with hand-overs put the range in parentheses.
QStringList searchConditions(const ListRequest &r, const QString &qualifier, const QString &like, bool rangeInParens)
{
    QStringList c;
    if (hasKeyword(r.mode) && r.keywordColumn == kScanWords)
        c << ScanTexts::searchCondition(qualifier, like, r.keyword);
    else if (hasKeyword(r.mode))
        c << qualifier + r.keywordColumn + like + r.keyword + QStringLiteral("%'");
    if (hasDateRange(r.mode)) {
        // Both ends are included. The # marks make date literals, which JetDialect::translate()
        // rewrites to the stored text form.
        const QString range = qualifier + r.dateColumn + QStringLiteral(">=#") + r.rangeStart +
                              QStringLiteral("# AND ") + qualifier + r.dateColumn + QStringLiteral("<=#") +
                              r.rangeEnd + QLatin1Char('#');
        c << (rangeInParens ? QLatin1Char('(') + range + QLatin1Char(')') : range);
    }
    return c;
}

} // namespace

ListParts partsOf(const ListRequest &r)
{
    ListParts p;
    p.columns = columnsOf(r);
    const QString direction = QLatin1Char(' ') + r.direction;
    if (ListView::joinsLatestHandOver(r.view)) {
        p.documents = Schema::kDocuments + QStringLiteral(" as A");
        p.joined = QStringLiteral(",%1 as B").arg(Schema::kCirculation);
        p.firstAlias = QStringLiteral("A");
        p.where = QStringLiteral("WHERE");
        // An index into conditions, as is latest below: the join condition has to stay first.
        p.ownJoin = 0;
        p.conditions << QStringLiteral("A.登记号=B.登记号")
                     << QStringLiteral("A.处理状态='") + ListView::stateOf(r.view) + QLatin1Char('\'');
        p.conditions << searchConditions(r, QStringLiteral("A."), QStringLiteral(" like '%"), true);
        // Taken just before the append, so it is the index of the condition added next: 2 without
        // a search, 4 with both a keyword and a date range.
        p.latest = int(p.conditions.size());
        // Keeps only the hand-over with the highest 记录顺序: of 1, 2 and 3, row 3 stays. A document
        // without hand-overs drops out of the list.
        p.conditions << QStringLiteral(
            "B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号)");
        p.order = QStringLiteral("A.") + r.sortColumn + direction;
        return p;
    }
    p.documents = Schema::kDocuments;
    p.firstAlias = Schema::kDocuments;
    p.where = QStringLiteral("where");
    if (r.view != ListView::AllDocuments)
        p.conditions << QStringLiteral("处理状态='") + ListView::stateOf(r.view) + QLatin1Char('\'');
    const QString like = r.view == ListView::NewlyRegistered ? QStringLiteral(" like'%") : QStringLiteral(" like '%");
    p.conditions << searchConditions(r, {}, like, false);
    p.order = r.sortColumn + direction;
    return p;
}

// Without conditions it returns nothing at all, so no dangling "where" is left in the statement.
QString whereOf(const ListParts &p)
{
    if (p.conditions.isEmpty())
        return {};
    return QLatin1Char(' ') + p.where + QLatin1Char(' ') + p.conditions.join(QStringLiteral(" AND "));
}

QString accessTextUnordered(const ListRequest &request)
{
    const ListParts p = partsOf(request);
    return QStringLiteral("select ") + p.columns + QStringLiteral(" from ") + p.documents + p.joined + whereOf(p);
}

QString accessText(const ListRequest &request)
{
    return accessTextUnordered(request) + QStringLiteral(" ORDER BY ") + partsOf(request).order;
}

} // namespace ListStatements
