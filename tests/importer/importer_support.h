#pragma once
// What the importer's tests share: services that also list running programs, and
// reading back what a table holds.
#include "tests/support/test_support.h"

#include <QStringList>
#include <QVariantMap>

class ImporterServices : public FakeServices {
public:
    QStringList running{QStringLiteral("bash"), QStringLiteral("Velmora")};
    QStringList runningProgramNames() override { return running; }
};

inline QString fixture(const char *name) { return QStringLiteral(FIXTURES "/") + QString::fromUtf8(name); }

// Every row of `table` in the order stored, each as field name -> stored value (null
// values left out), read straight from the database file.
QList<QVariantMap> storedRows(const QString &table);
