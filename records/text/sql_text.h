#pragma once
// Every value that enters SQL text passes through here.
#include <QString>
#include <QStringList>

namespace SqlText {

// The inside of a quoted literal: every single quote doubled.
QString quoteInner(const QString &value);
// A complete text literal: 'value' with inner quotes doubled.
QString quoted(const QString &value);
// A table or column name as both engines take it: "name" with inner double quotes doubled.
QString quotedName(const QString &name);

// A search keyword made safe for " like '%" + keyword + "%'": the LIKE wildcards and
// the bracket are escaped ("[" first, then "%", "_", "^") and quotes are doubled.
// 5%_[x becomes 5[%][_][[]x.
QString escapeKeyword(const QString &keyword);

// A column name chosen in the user interface enters SQL only when it is one of the
// names the interface offers.
bool isOfferedColumn(const QString &name, const QStringList &offered);

} // namespace SqlText
