#pragma once
// The six views of the main list, what the search panel offers, and the query text of
// each view in each search mode.
#include "records/list_request.h"

#include <QString>
#include <QStringList>

namespace ListQueries {

using View = ListView::View;
using enum ListView::View;
inline constexpr int kViewCount = ListView::kCount;

// Tab texts, by view.
const QStringList &tabTexts();

// What the search panel offers: the columns a keyword is looked for in, the date
// columns of a range, and the sort columns. Only these names ever enter a query.
const QStringList &keywordColumns();
const QStringList &dateColumns();
const QStringList &sortColumns();

// What a list is asked for with (records/list_request.h).
using Inputs = ListRequest;

// The list's Access-dialect text, as the list report shows it and the main window
// keeps it; each engine composes the statements it runs from the request itself.
QString text(const Inputs &in);

// True when every column name the query would take from the search panel is one the
// panel offers and the direction is ASC or DESC.
bool namesAreOffered(const Inputs &in);

} // namespace ListQueries
