#include "lists/paged_rows.h"

#include "lists/fill_grid.h"
#include "lists/list_queries.h"
#include "records/row_stream.h"

PagedRows::PagedRows(Connection &connection, const ListRequest &request) : connection_(connection), request_(request) {}

bool PagedRows::open(bool countLater)
{
    // A list the engine reaches by its size is counted first; rows added in between are
    // found by the next load.
    // A column name the panel does not offer never reaches the engine: the list is
    // then empty, as for a list the engine refuses.
    const bool offered = ListQueries::namesAreOffered(request_);
    const bool countedFirst = offered && RowStream::listWantsCount(&connection_, request_);
    if (countedFirst)
        count_ = RowStream::listCount(&connection_, request_);
    // A statement the engine refuses in full (its order, say) shows no row, however many
    // its count found.
    if (!offered || !readPage(0, countedFirst ? count_ : -1)) {
        count_ = 0;
        counted_ = true;
        return false;
    }
    const int shown = int(pages_.value(0).size());
    // A list that ends within its first page is counted by that page: a keyword found
    // in few documents or in none is searched once, not twice.
    counted_ = countedFirst || shown < kPageRows || !countLater;
    if (!countedFirst && shown == kPageRows && !countLater)
        count_ = RowStream::listCount(&connection_, request_);
    count_ = qMax(count_, shown);
    return true;
}

const QVector<QString> *PagedRows::row(int row)
{
    if (row < 0 || row >= count_)
        return nullptr;
    const int page = row / kPageRows;
    if (!pages_.contains(page))
        readPage(page, count_);
    lastUsed_.removeOne(page);
    lastUsed_.append(page);
    const Page &rows = pages_[page];
    const int at = row % kPageRows;
    // A page that came back short lost rows since the count: those past its end are
    // left empty until the next load counts again.
    return at < rows.size() ? &rows[at] : nullptr;
}

bool PagedRows::readPage(int page, int viewRows)
{
    RowStream records(&connection_);
    if (!records.openListWindow(request_, page * kPageRows, kPageRows, viewRows)) {
        // Kept empty, so a page the engine refuses is not asked for again at every
        // repaint; the next load tries afresh.
        keep(page, {});
        return false;
    }
    if (types_.isEmpty())
        for (int i = 0; i < records.fieldCount(); ++i) {
            names_ << records.fieldName(i);
            types_ << records.fieldType(i);
        }
    Page rows;
    rows.reserve(kPageRows);
    for (; !records.atEnd(); records.moveNext())
        rows.append(cellTextsOf(records, types_));
    keep(page, std::move(rows));
    return true;
}

void PagedRows::keep(int page, Page &&rows)
{
    pages_.insert(page, std::move(rows));
    lastUsed_.removeOne(page);
    lastUsed_.append(page);
    while (lastUsed_.size() > kPagesKept)
        pages_.remove(lastUsed_.takeFirst());
}
