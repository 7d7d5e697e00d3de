#pragma once
// The register's five tables as one description, from which each engine writes its
// own layout (TableLayout). Only records/ uses this.
#include <QString>
#include <QStringList>
#include <QVector>

namespace TableLayout {

// What a column holds; each engine writes each kind in its own words.
enum class Kind { Text, LongText, Whole, Date, Numbered };

struct Column {
    const char *name;
    Kind kind;
};

struct Table {
    QString name;
    QVector<Column> columns;
};

const QVector<Table> &tables();
// CREATE TABLE for `t`, each column's type in the words `typeOf` gives; `first`, when
// not empty, is a column put before the described ones.
QString createTable(const Table &t, QString (*typeOf)(Kind), const QString &first);
// The indexes, alike for both engines.
const QStringList &indexes();

} // namespace TableLayout
