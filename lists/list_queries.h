#pragma once
// The six views of the main list and the query text of each view in each search
// mode.
#include "session/session.h"

#include <QString>
#include <QStringList>

namespace ListQueries {

enum View { AllDocuments = 0, NewlyRegistered, OpinionSigned, InCirculation, CirculationEnded, Archived };
inline constexpr int kViewCount = 6;

// Tab texts, by view.
const QStringList &tabTexts();

// What the search panel offers: the columns a keyword is looked for in, the date
// columns of a range, and the sort columns. Only these names ever enter a query.
const QStringList &keywordColumns();
const QStringList &dateColumns();
const QStringList &sortColumns();

struct Inputs {
    int view = NewlyRegistered;
    ListSearch mode = ListSearch::None;
    QString sortColumn;     // text of the sort-column box
    QString direction;      // "ASC" or "DESC"
    QString keywordColumn;  // text of the keyword-column box
    QString keyword;        // already escaped
    QString dateColumn;     // text of the date-type box
    QString rangeStart;     // "2024-3-7"
    QString rangeEnd;
};

// The query text, exactly as the list runs it.
QString text(const Inputs &in);

// True when every column name the query would take from the search panel is one the
// panel offers and the direction is ASC or DESC.
bool namesAreOffered(const Inputs &in);

} // namespace ListQueries
