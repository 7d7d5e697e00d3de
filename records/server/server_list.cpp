// The main list's statements on the server (Engine::listStatement and the rest),
// composed from the list's request.
#include "records/server/pg_engine.h"

#include "records/list_sql.h"
#include "records/server/server_keyword_index.h"
#include "records/schema/table_description.h"
#include "records/schema.h"
#include "records/text/jet_dialect.h"
#include "records/text/pg_dialect.h"

namespace records {

namespace {

// The circulation lists join each document with its latest hand-over, the hand-over
// of the highest 记录顺序 (unique and never null on the server). As the equality
// B.记录顺序=(select max(C.记录顺序) ...) the server's planner takes it to keep almost no
// row, so it reads every hand-over into a hash and sorts the whole list for each
// window. Read as a lateral join of each document with that hand-over the estimate is
// right and a window reads the documents in their order; every other condition on B
// still applies to that one hand-over.
const QString kLatestHandOver = QStringLiteral(
    " CROSS JOIN LATERAL (select * from %1 as C WHERE C.登记号=A.登记号 AND C.记录顺序 IS NOT NULL ORDER BY "
    "C.记录顺序 DESC LIMIT 1) as B");

// A keyword the pairs serve keeps its LIKE, which each candidate the pairs' indexes
// give is still tested with.
QString withCandidates(const QString &where, const ListRequest &request, const QString &alias, bool pairsKept)
{
    const QString candidates = pairsKept ? ServerKeywordIndex::candidates(request, alias) : QString();
    if (candidates.isEmpty())
        return where;
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + candidates;
}

ListSql serverList(const ListRequest &request, bool plainCodes, bool pairsKept)
{
    ListParts parts = ListStatements::partsOf(request);
    ListSql list;
    list.columns = parts.columns;
    list.documents = parts.documents;
    list.joined = parts.joined;
    list.alias = parts.firstAlias;
    if (ListView::joinsLatestHandOver(request.view)) {
        list.joined = kLatestHandOver.arg(Schema::kCirculation);
        parts.conditions[parts.latest] = QStringLiteral("TRUE");
        // The lists' own join goes too: the lateral join keeps the document's own
        // hand-over already, and the planner, which takes the join to keep one row in
        // two hundred, would sort the whole list instead of reading it in order (at
        // 100,000 documents, 90 ms against 1 ms for the first window). Not within a
        // range of dates: that estimate then has the range read from its index and
        // sorted, where reading in order would pass over most of the register before
        // the range's documents (their numbers lie together).
        if (!hasDateRange(request.mode))
            parts.conditions[parts.ownJoin] = QStringLiteral("TRUE");
    }
    list.where = withCandidates(PgDialect::translate(ListStatements::whereOf(parts), plainCodes), request,
                                parts.firstAlias, pairsKept);
    list.order = PgDialect::translateOrder(QStringLiteral(" ORDER BY ") + parts.order,
                                           {Schema::kDocuments, parts.firstAlias}, plainCodes);
    return list;
}

bool sortsByCode(const ListRequest &request)
{
    TableLayout::Kind kind = TableLayout::Kind::Text;
    return TableLayout::kindOf(request.sortColumn, &kind) && kind == TableLayout::Kind::Code;
}

} // namespace

bool PgEngine::searchesByPairs(const ListRequest &request) { return hasKeyword(request.mode) && keepsKeywordPairs(); }

QString PgEngine::listStatement(const ListRequest &request)
{
    return serverList(request, codesArePlain(), searchesByPairs(request)).statement();
}

QString PgEngine::listCount(const ListRequest &request)
{
    return serverList(request, true, searchesByPairs(request)).count();
}

QString PgEngine::listWindow(const ListRequest &request, int first, int count, int viewRows)
{
    Q_UNUSED(viewRows);
    const bool plainCodes = codesArePlain();
    const ListSql list = serverList(request, plainCodes, searchesByPairs(request));
    const QString window = windowClause(first, count);
    if (!ListWindows::readsByRowIdentity(request, count))
        return list.statement() + window;
    // A range ordered by the register number alone, in byte order, is read apart from
    // its order.
    return ListWindows::byRowIdentity(list, window, plainCodes && sortsByCode(request));
}

} // namespace records
