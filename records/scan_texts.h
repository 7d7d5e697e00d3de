#pragma once
// The words read from the register's attached scans, kept beside the documents
// (ScanTextTable), on both engines. A stored path that documents name and that has no
// reading kept is due; a new upload under a stored path takes its reading away, so the
// file is read again. Readings are written by the program's own reader of scans, on a
// connection of its own; the list search finds documents by them (ListStatements).
#include "records/schema/scan_text_table.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

namespace ScanTexts {

struct Reading {
    QString storedPath;
    ScanTextTable::State state = ScanTextTable::State::Unreadable;
    int pages = 0;
    qint64 size = 0;
    QString text;
    QString readAt; // date text form
};

// The stored paths due, the newest document's first, at most `most` of them; empty
// also when they could not be read.
QStringList due(Connection &db, int most);
// How many stored paths are due; nothing when they could not be counted.
std::optional<int> dueCount(Connection &db);
// Keeps the reading of its stored path, replacing any kept before.
bool keep(Connection &db, const Reading &reading);
// Takes the reading of `storedPath` away: the file is due again. A failure (a register
// without the table yet) leaves the caller's transaction as it was.
bool forget(Connection &db, const QString &storedPath);
std::optional<Reading> find(Connection &db, const QString &storedPath);

// The Access-dialect condition of a keyword search in the words of the scans: the
// documents known by `qualifier` ("" or "A.") whose stored path has a reading with
// `like` + `escapedKeyword` + "%'" (`like` as the search writes it, " like '%").
QString searchCondition(const QString &qualifier, const QString &like, const QString &escapedKeyword);

} // namespace ScanTexts
