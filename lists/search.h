#pragma once
// The search panel's commands: each sets the filter of the main list in the list's
// request; the caller then reloads the view of the tab showing.
#include "records/list_request.h"

#include <QString>

namespace Search {

enum class Command { Keyword, DateRange, KeywordAndDateRange, Clear };

struct PanelTexts {
    QString keyword;   // as typed
    QString startDate; // the two date boxes
    QString endDate;
    QString direction; // text of the sort-direction box
};

// "ASC" for exactly "正序", "DESC" for anything else.
QString sortDirectionFor(const QString &boxText);

// Applies a command to `list`: its search mode, keyword and direction. A refused
// command (empty keyword or date) shows its message, changes nothing and returns false.
bool apply(Command command, const PanelTexts &panel, ListRequest &list);

} // namespace Search
