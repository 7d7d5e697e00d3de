#pragma once
// The register's five tables as one description, from which each engine writes its
// own layout (TableLayout). Only records/ uses this.
#include <QString>
#include <QStringList>
#include <QVector>

namespace TableLayout {

// What a column holds; each engine writes each kind in its own words. A code (the
// register number) is text kept as written, whose byte order is its order, as the
// date text's is.
enum class Kind { Text, Code, LongText, Whole, Date, Numbered };

struct Column {
    const char *name;
    Kind kind;
};

struct Table {
    QString name;
    QVector<Column> columns;
};

const QVector<Table> &tables();
// The kind of the column `column` of any table; false when no table has it, or two
// tables have it as different kinds.
bool kindOf(const QString &column, Kind *kind);
// CREATE TABLE for `t`, each column's type in the words `typeOf` gives; `first`, when
// not empty, is a column put before the described ones.
QString createTable(const Table &t, QString (*typeOf)(Kind), const QString &first);
// An index of the register. Its keys are columns, in order; on the server a key that
// orders the list sorts its nulls first, as the dialect's ORDER BY does, so the index
// serves that order read forwards and backwards. A text key whose order is code page
// 936 order is indexed only on the server, by the order key the server's dialect
// sorts by (the file's stored schema names no collation of the program's).
struct Index {
    QString name;
    QString table;
    QStringList keys;
    int orderFrom = 0;       // the keys from this one on order lists; those before filter
    bool unique = false;
    bool serverOnly = false; // a text order key: the file leaves it unindexed
    QString fileWhere;       // a partial index: the rows it holds, in each engine's words
    QString serverWhere;
};
const QVector<Index> &indexes();
// CREATE INDEX for `index` in the file's words, or the server's when `server`.
QString createIndex(const Index &index, bool server);
// The server's index options of each key (pg_index.indoption, as its text shows
// them): an index laid out with other options is made anew.
QString serverKeyOptions(const Index &index);

} // namespace TableLayout
