#pragma once
// What the user has chosen before an import, and the checks made on it.
#include <QSet>
#include <QString>
#include <QVector>

namespace ImportChecks {

struct Item {
    QString text;
    bool ticked = false;
};

struct Selection {
    QVector<Item> columns; // the items of the column list
    QVector<Item> fields;  // the items of the field list
};

// The message of the first check that fails, in the order the checks are made; empty
// when the import may run.
QString firstFailure(const Selection &selection);

// The names that take part: ticked in the column list and, exactly equal, ticked in the
// field list.
QSet<QString> matchedNames(const Selection &selection);

} // namespace ImportChecks
