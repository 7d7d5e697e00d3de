#pragma once
// The register file's order keys: for each document, the code page 936 order key
// (TextRules::cp936OrderKey) of each short text the lists sort by, in a table of its
// own with an index per column. The file's engine knows only byte order, so these keys
// are what lets an index give a list sorted by such a text.
//
// Only built-in SQL keeps them in step, so any client of the file may write to it:
// triggers on the documents' table put each document added or changed into a table of
// documents whose keys are due (and drop its old keys); the program computes the keys
// due before it reads a list through them. Every document thus has its keys, or is due.
// The server needs none of this: its order function can be indexed.
#include <QString>
#include <QStringList>
#include <QVector>

namespace OrderKeys {

// A documents' column with an order key, and the key's column.
struct Column {
    QString text;
    QString key;
};
const QVector<Column> &columns();
// The key column of the documents' column `text`; empty when it has none.
QString keyColumnOf(const QString &text);

// The table of keys (文档 = the document's rowid, then one key column per Column) and
// the table of documents whose keys are due (文档).
QString keyTable();
QString dueTable();
// True for either table, or one of the keyword pairs' (keyword_pairs.h): they are the
// engine's, not the register's.
bool isOwnTable(const QString &name);

// The statements that lay out the tables, indexes and triggers in a new file.
const QStringList &statements();
// The same for a file laid out before them, or whose set is incomplete: what is there
// is dropped, the rest laid out again, and every document made due.
QStringList statementsForOlderFile();
// The names of the tables, indexes and triggers statements() lays out.
const QStringList &objectNames();

} // namespace OrderKeys
