#pragma once
// The chain that makes the register's log of changes tamper-evident: every row carries
// the SHA-256 of its own stored values together with the previous row's hash, so a
// row changed afterwards no longer matches its hash, and a row taken out or put in
// between breaks the link of the row after it. The first row links to kFirstLink.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace AuditChain {

// What the first row links to: 64 zeros.
const QByteArray &firstLink();

// One row of the log as it is stored: its number (the chain's order; numbers may skip,
// as a server's identity does after a rolled-back change) and its values in the log's
// column order, the link to the previous row and the row's own hash last.
struct Row {
    qint64 number = 0;
    QStringList values; // every stored column but the two hashes, null kept apart from empty
    QByteArray previous;
    QByteArray hash;
};

// The hash a row must carry: SHA-256 in lower-case hex over its number, its values
// (each with its length, so no value can pass into its neighbour, and a null apart
// from an empty text) and its link.
QByteArray hashOf(qint64 number, const QStringList &values, const QByteArray &previous);

// Reads the log's rows in their order, one at a time, and keeps the first break.
class Check {
public:
    enum class Break { None, Changed, Unlinked };

    // False once a break was found (the rest need not be read).
    bool add(const Row &row);
    Break found() const { return break_; }
    // The number of the first row that breaks the chain (when found() is not None).
    qint64 firstBroken() const { return broken_; }
    qint64 rowsRead() const { return rows_; }
    // The hash the next row must link to.
    const QByteArray &last() const { return last_; }

private:
    QByteArray last_ = firstLink();
    qint64 rows_ = 0;
    qint64 broken_ = 0;
    Break break_ = Break::None;
};

} // namespace AuditChain
