#pragma once
// A list's statement in an engine's dialect, in the parts the engines compose their
// windows of (Engine::listWindow).
#include "records/list_request.h"

#include <QString>

struct ListSql {
    QString columns; // the select list
    QString documents; // the documents' table first in the FROM list, with its alias
    QString joined;    // the rest of the FROM list after it
    QString where;   // the translated WHERE, led by a blank; empty without one
    QString order;   // the translated " ORDER BY ...", with the tie-break both engines add
    QString alias;   // the documents' table as the statement names it

    QString tables() const { return documents + joined; }
    QString unordered() const { return QStringLiteral("select ") + columns + QStringLiteral(" from ") + tables() + where; }
    QString statement() const { return unordered() + order; }
    // "SELECT COUNT(*)" of the rows.
    QString count() const;
};

namespace ListWindows {

// The documents of a view (not a join with hand-overs) shown on a screen within a range
// of dates: the window's rows are kept at this many rows or fewer. Longer windows read
// their rows at once.
inline constexpr int kWindowByIdentity = 5000;

// A window of a list of the documents alone with a range of dates, read in two steps:
// the row identities of the window's rows first, in the list's order, from what its
// WHERE and ORDER BY name (an index of the dates that holds the register number beside
// them answers that without reading a row); then those rows alone, ordered again. Read
// at once, the engine would read every row of the range to sort them. `window` is the
// engine's LIMIT and OFFSET.
// `rangeApart` (the server, ordered by the register number alone): the range is read in
// a subquery the server plans apart (OFFSET 0), before the order. Else its planner,
// taking the range's documents to be spread over the register, would read the numbers'
// index in order and pass over most of the register, since documents come day by day
// and a range's numbers lie together.
QString byRowIdentity(const ListSql &list, const QString &window, bool rangeApart);

// True when a window of `count` rows of `request` is read by byRowIdentity().
bool readsByRowIdentity(const ListRequest &request, int count);

} // namespace ListWindows
