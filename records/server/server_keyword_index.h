#pragma once
// The keyword pairs (schema/keyword_pairs.h) on a server: for each searched column an
// index the server keeps itself, a GIN index of the column's pairs and characters as an
// array (velmora_pairs), which a search asks with @> for every pair of its keyword.
#include "records/list_request.h"

#include <QStringList>

namespace records::ServerKeywordIndex {

// The statements that lay out the function and the indexes a register lacks;
// `presentIndexes` the names of the indexes the database holds (none for a new one).
QStringList layout(const QStringList &presentIndexes = {});

// True when `presentIndexes` holds every index of the pairs.
bool isComplete(const QStringList &presentIndexes);

// The condition that keeps the candidates among the documents known by `alias`; empty
// when the request has no keyword the pairs serve.
QString candidates(const ListRequest &request, const QString &alias);

} // namespace records::ServerKeywordIndex
