// The main list's statements in the file (Engine::listStatement and the rest), composed
// from the list's request.
#include "records/file/sqlcipher_engine.h"

#include "records/list_sql.h"
#include "records/schema/keyword_pairs.h"
#include "records/schema/order_keys.h"
#include "records/schema.h"
#include "records/text/jet_dialect.h"
#include "records/text/keyword_lookup.h"

#include <cmath>

namespace records {

namespace {

// The alias the order keys' table is read by, beside the documents.
const QString kKeys = QStringLiteral("排序键");

using PairsState = SqlCipherEngine::PairsState;

// A candidate read through the pairs (its pairs found, its row read by its identity,
// tested and sorted) costs about as much as this many documents passed over in order.
constexpr double kCandidateCost = 4.0;

QString pairsTerm(int column, const QString &condition)
{
    return QStringLiteral("select 文档 from %1 where 列 = %2 and %3").arg(KeywordPairs::pairTable()).arg(column).arg(condition);
}

// What each term of a lookup asks of the pairs: a pair, or every pair a character leads.
QStringList lookupConditions(const KeywordLookup::Lookup &lookup)
{
    QStringList conditions;
    for (const qint64 pair : lookup.pairs)
        conditions << QStringLiteral("词 = %1").arg(pair);
    for (const char32_t c : lookup.singles)
        conditions << QStringLiteral("词 between %1 and %2")
                          .arg(KeywordPairs::pairCode(c, 0))
                          .arg(KeywordPairs::pairCode(c + 1, 0) - 1);
    return conditions;
}

// The documents known by `alias` whose pairs hold the keyword's: those holding every
// pair it asks, or a pair led by each character it asks; with `dueToo`, the documents
// due as well. Empty for a keyword the pairs do not serve.
QString candidates(const ListRequest &request, const QString &alias, bool dueToo)
{
    const int column = KeywordPairs::columnNumber(request.keywordColumn);
    if (column < 0)
        return {};
    const KeywordLookup::Lookup lookup = KeywordLookup::lookupOf(KeywordLookup::patternOfKeyword(request.keyword));
    if (lookup.isEmpty())
        return {};
    QStringList terms;
    for (const QString &condition : lookupConditions(lookup))
        terms << pairsTerm(column, condition);
    QString sets = terms.join(QStringLiteral(" intersect "));
    if (dueToo)
        sets += QStringLiteral(" union select 文档 from %1").arg(KeywordPairs::dueTable());
    return QStringLiteral("%1.rowid IN (%2)").arg(alias, sets);
}

// A keyword the pairs serve keeps its LIKE, which each candidate they give is still
// tested with; documents whose pairs are due are candidates too. With many due the
// search reads every document, as the LIKE alone does.
QString candidatesOf(const ListRequest &request, const QString &alias, PairsState pairs)
{
    if (pairs == PairsState::ManyDue || !hasKeyword(request.mode))
        return {};
    return candidates(request, alias, pairs == PairsState::FewDue);
}

QString withCandidates(const QString &where, const QString &candidates)
{
    if (candidates.isEmpty())
        return where;
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + candidates;
}

// With candidates, the view's state is compared without its index (SQLite's unary +
// gives the value itself), which the planner would otherwise read the view's every
// document by; the candidates are fewer.
void stateWithoutIndex(ListParts &parts)
{
    for (QString &c : parts.conditions)
        if (c.startsWith(QStringLiteral("处理状态=")) || c.startsWith(QStringLiteral("A.处理状态=")))
            c.prepend(QLatin1Char('+'));
}

ListSql fileList(const ListRequest &request, bool plainCodes, PairsState pairs)
{
    ListParts parts = ListStatements::partsOf(request);
    const QString candidates = candidatesOf(request, parts.firstAlias, pairs);
    if (!candidates.isEmpty())
        stateWithoutIndex(parts);
    ListSql list;
    list.columns = parts.columns;
    list.documents = parts.documents;
    list.joined = parts.joined;
    list.alias = parts.firstAlias;
    list.where = withCandidates(JetDialect::translate(ListStatements::whereOf(parts), plainCodes), candidates);
    list.order = JetDialect::translateOrder(QStringLiteral(" ORDER BY ") + parts.order,
                                            {Schema::kDocuments, parts.firstAlias}, plainCodes);
    return list;
}

// A list of the documents alone sorted by a short text is read in the order of that
// text's key (schema/order_keys.h): the keys' table first, in its index's order, and each
// document found by its row identity; the key's document after it orders texts alike,
// as the tie-break does. Not within a range of dates, read faster through the dates'
// index.
bool keyedList(const ListRequest &request)
{
    return !ListView::joinsLatestHandOver(request.view) && !hasDateRange(request.mode) &&
           !OrderKeys::keyColumnOf(request.sortColumn).isEmpty();
}

QString byOrderKeys(const ListRequest &request, bool plainCodes, PairsState pairs)
{
    const ListSql list = fileList(request, plainCodes, pairs);
    return QStringLiteral("select %1 from %2 AS %3 CROSS JOIN %4 ON %5.rowid = %3.文档%6 ORDER BY %3.%7 %8, %3.文档")
        .arg(list.columns, OrderKeys::keyTable(), kKeys, list.tables(), list.alias, list.where,
             OrderKeys::keyColumnOf(request.sortColumn), request.direction);
}

// A window of a circulation list within a range of dates: the window's documents are
// found first without reading their rows, and only their identities are sorted; the
// outer statement reads those first (CROSS JOIN holds the file's planner to that order),
// each with its latest hand-over under the same conditions, and orders them again.
// 记录顺序 is the hand-overs' row identity in the file, so each document has one row at
// most.
QString ofLatestHandOvers(const ListSql &list, const QString &window)
{
    const QString rowId = list.alias + QStringLiteral(".rowid");
    const QString inner = QStringLiteral("SELECT %1 AS 窗口行 FROM %2%3%4%5")
                              .arg(rowId, list.tables(), list.where, list.order, window);
    return QStringLiteral("select %1 from (%2) AS 窗口 CROSS JOIN %3 ON %4 = 窗口.窗口行%5%6%7")
        .arg(list.columns, inner, list.documents, rowId, list.joined, list.where, list.order);
}

} // namespace

QString SqlCipherEngine::listStatement(const ListRequest &request)
{
    return fileList(request, codesArePlain(), pairsStateFor(request)).statement();
}

QString SqlCipherEngine::listCount(const ListRequest &request)
{
    return fileList(request, true, pairsStateFor(request)).count();
}

SqlCipherEngine::PairsState SqlCipherEngine::pairsStateFor(const ListRequest &request)
{
    return hasKeyword(request.mode) ? keywordPairsState() : PairsState::Ready;
}

// Read in its order with the LIKE alone, a window of a search found in a share of the
// register meets its rows after about (first + count) / share documents (in a view, its
// share of the view's documents, taken to be alike); through the pairs, every candidate
// is read and sorted. A keyword whose every pair leads more candidates than the root of
// the work of the first way (from the candidates' share) is read the first way: a
// frequent keyword, found at once. Not within a range of dates, read by its index.
bool SqlCipherEngine::pairsPay(const ListRequest &request, int first, int count)
{
    if (hasDateRange(request.mode))
        return true;
    const int column = KeywordPairs::columnNumber(request.keywordColumn);
    const KeywordLookup::Lookup lookup = KeywordLookup::lookupOf(KeywordLookup::patternOfKeyword(request.keyword));
    if (column < 0 || lookup.isEmpty() || first < 0 || count <= 0)
        return true;
    auto size = prepare(QStringLiteral("SELECT max(rowid) FROM %1").arg(Schema::kDocuments));
    if (!size || !size->step())
        return true;
    const double documents = size->value(0).toDouble();
    const qint64 enough = qint64(std::sqrt((double(first) + count) * documents / kCandidateCost)) + 1;
    for (const QString &condition : lookupConditions(lookup)) {
        auto st = prepare(QStringLiteral("SELECT count(*) FROM (%1 LIMIT %2)").arg(pairsTerm(column, condition)).arg(enough));
        if (!st || !st->step() || st->value(0).toLongLong() < enough)
            return true;
    }
    return false;
}

bool SqlCipherEngine::listWantsViewRows(const ListRequest &request)
{
    return keyedList(request);
}

bool SqlCipherEngine::listWaitsForKeys(const ListRequest &request)
{
    return keyedList(request) && manyKeysDue();
}

QString SqlCipherEngine::listWindow(const ListRequest &request, int first, int count, int viewRows)
{
    const bool plainCodes = codesArePlain();
    PairsState pairs = pairsStateFor(request);
    if (pairs != PairsState::ManyDue && hasKeyword(request.mode) && !pairsPay(request, first, count))
        pairs = PairsState::ManyDue; // read as without them
    const QString window = windowClause(first, count);
    // The list's form is read first: a list the keys cannot serve asks the file nothing more.
    if (keyedList(request) && keyOrderPays(first, count, viewRows) && orderKeysReady())
        return byOrderKeys(request, plainCodes, pairs) + window;
    const ListSql list = fileList(request, plainCodes, pairs);
    if (ListWindows::readsByRowIdentity(request, count))
        return ListWindows::byRowIdentity(list, window, false);
    if (count <= ListWindows::kWindowByIdentity && hasDateRange(request.mode) &&
        ListView::joinsLatestHandOver(request.view))
        return ofLatestHandOvers(list, window);
    return list.statement() + window;
}

} // namespace records
