#pragma once
// The main list as the window asks for it: a view of the register, a search and an
// order. The lists pass it down as it is; each engine composes its own statements from
// these fields (Engine::listStatement and the rest) and chooses its plan by them, and
// the Access-dialect text of the same list, shown in the list report and kept by the
// main window, is made from it too (accessText).
#include <QString>
#include <QStringList>

// Which filters of the search panel are in force.
enum class ListSearch { None = 0, Keyword = 1, DateRange = 2, KeywordAndDateRange = 3 };

inline bool hasKeyword(ListSearch s) { return s == ListSearch::Keyword || s == ListSearch::KeywordAndDateRange; }
inline bool hasDateRange(ListSearch s) { return s == ListSearch::DateRange || s == ListSearch::KeywordAndDateRange; }

namespace ListView {
// The six views, in the order of the main window's tabs.
enum View { AllDocuments = 0, NewlyRegistered, OpinionSigned, InCirculation, CirculationEnded, Archived };
inline constexpr int kCount = 6;

// True for the views that join each document with its latest hand-over.
inline bool joinsLatestHandOver(int view) { return view == InCirculation || view == CirculationEnded; }
// The 处理状态 a view keeps; empty for the view of every document.
QString stateOf(int view);
} // namespace ListView

struct ListRequest {
    int view = ListView::NewlyRegistered;
    ListSearch mode = ListSearch::None;
    QString sortColumn;    // a column of the documents
    QString direction;     // "ASC" or "DESC"
    QString keywordColumn; // with a keyword: the column it is looked for in
    QString keyword;       // already escaped for LIKE
    QString dateColumn;    // with a range: the date column it bounds
    QString rangeStart;    // "2024-3-7"
    QString rangeEnd;
    // The list report's rows: the registrar (登记人) after the register number, in the
    // views of the documents alone.
    bool withRegistrar = false;
};

// The parts of a list's statement in the Access dialect: what each engine composes its
// own statements of.
struct ListParts {
    QString columns;        // the select list
    QString documents;      // the documents' table first in the FROM list, with its alias
    QString joined;         // the rest of the FROM list after it; empty for the documents alone
    QString firstAlias;     // the alias of the documents' table, which the order names
    QString where;          // "where" or "WHERE", as the statement is written
    QStringList conditions; // joined by AND
    int latest = -1;        // the index of the latest hand-over's condition, if any
    int ownJoin = -1;       // the index of the documents' join with their hand-overs, if any
    QString order;          // the ORDER BY term, with its direction
};

namespace ListStatements {

ListParts partsOf(const ListRequest &request);
// The WHERE of the parts, led by a blank; empty without conditions.
QString whereOf(const ListParts &parts);
// The Access-dialect statement of the list, with or without its ORDER BY.
QString accessText(const ListRequest &request);
QString accessTextUnordered(const ListRequest &request);

} // namespace ListStatements
