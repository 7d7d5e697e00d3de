#pragma once
// The keyword search's index: for each document and each column the search may look in,
// every pair of neighbouring characters of the column's text, the last character paired
// with the end of the text. A keyword's literal runs (TextRules::literalRuns) name the
// pairs a matching text must hold; a run of one character names every pair it begins.
// The index only finds candidates: each one is still tested with the list's own LIKE,
// so the rows are the LIKE's rows.
//
// The file keeps the pairs as it keeps the order keys (schema/order_keys.h): built-in
// SQL triggers drop a changed document's pairs and make it due, the program computes the
// pairs of the documents due, and a search takes every due document as a candidate. The
// server keeps its own index of them instead (server/server_keyword_index.h).
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace KeywordPairs {

// The documents' columns the search may look in, each known in the pairs by its place
// here.
const QStringList &columns();
int columnNumber(const QString &column); // -1 for a column without pairs

QString pairTable(); // 列, 词, 文档 (the document's row identity)
QString dueTable();  // the file's documents whose pairs are due (文档)

// True for the file's tables of pairs: they are the engine's, not the register's.
bool isOwnTable(const QString &name);

// The statements that lay out the file's tables and triggers in a new file.
const QStringList &fileStatements();
// The same for a file laid out before them, or whose set is incomplete: what is there
// is dropped, the rest laid out again, and every document made due.
QStringList fileStatementsForOlderFile();
// The names of the tables and triggers fileStatements() lays out.
const QStringList &fileObjectNames();

// A pair as the index keeps it; `second` is 0 after the last character.
inline qint64 pairCode(char32_t first, char32_t second) { return (qint64(first) << 21) | qint64(second); }

}  // namespace KeywordPairs
