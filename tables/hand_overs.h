#pragma once
// 传阅登记表, the hand-overs of documents to their readers: every statement on the
// table and the numbering of hand-overs. The circulation windows only map the fields
// to their controls. A new 传阅序号 is drawn by nextSequence() only and stored by add().
//
// Every function works on the caller's connection; values enter the statements
// quoted (SqlText::quoted).
#include "tables/write_result.h"

#include <QDateTime>
#include <QString>

class Connection;

namespace HandOvers {

// The document's hand-overs as the circulation windows list them, the highest 传阅序号
// first.
QString listQuery(const QString &document);
// Every hand-over of the document with every column (deleted with the document, and
// the rows of its circulation detail sheet).
QString allRowsQuery(const QString &document);

// The number of hand-overs of the document.
int count(Connection &db, const QString &document);

struct HandOver {
    QString sequence; // 传阅序号
    QDateTime handedAt;
    QString reader;
    QString opinion;
    QDateTime returnedAt;
    QString note;
};
// One hand-over; empty texts and dates that show empty when there is none.
HandOver one(Connection &db, const QString &document, const QString &sequence);

// Adds a hand-over, proposed under handOver.sequence (drawn by nextSequence() when
// 新增 was pressed). When another clerk has stored that 传阅序号 for the document
// since, this one takes the next free number instead; `stored` (when given) receives
// the 传阅序号 it was stored under. The check and the write of all workstations take
// their turn per document, so two hand-overs of one document never share a number.
WriteResult add(Connection &db, const QString &document, const HandOver &handOver, QString *stored = nullptr);
// Rewrites the hand-over `sequence` of the document with `handOver`; Missing when it
// is gone.
WriteResult change(Connection &db, const QString &document, const QString &sequence, const HandOver &handOver);

// One more than the number of the hand-over added last; "1" for the first.
QString nextSequence(Connection &db, const QString &document);
// The whole number a 传阅序号 starts with ("12" → 12, "3a" → 3); 0 when it starts
// with no digit.
int leadingNumber(const QString &sequence);

} // namespace HandOvers
