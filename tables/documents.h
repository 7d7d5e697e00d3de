#pragma once
// 收文登记表, the register of documents: every statement on the table and every rule
// of a document's life. Windows only map the fields to their controls.
//
// A document's life, one function per change of 处理状态:
//   insert()           → 新登记
//   registerAgain()    → 新登记 (a correction in the register window)
//   signOpinion()      → 已签拟办
//   startCirculation() → 传阅中
//   endCirculation()   → 传阅结束
//   archive()          → 已存档
//   remove()             takes it out with its hand-overs.
// A new 登记号 is drawn by nextNumber() only, and stored by registerNew() only.
//
// Every function works on the caller's connection and closes what it opens. Values
// enter the statements quoted (SqlText::quoted).
#include "tables/write_result.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Connection;

// One row of 收文登记表. A row read from the register holds every column; a row given
// to be stored holds only the columns to write, and only those are written.
struct Document {
    QString number; // 登记号, the key
    QString state;  // 处理状态; set only by the functions of a document's life
    // The other columns by name (来文时间, 来文字号, 存放路径, 拟办意见, 存档时间 …),
    // each a text (QString), a whole number (qint32) or a day (QDateTime).
    QHash<QString, QVariant> columns;

    // A column's value; a column the row does not hold gives the kind's empty value
    // (a date before 1900 for a day).
    QString text(const QString &column) const;
    qint32 integer(const QString &column) const;
    QDateTime date(const QString &column) const;
    void set(const QString &column, const QVariant &value) { columns.insert(column, value); }

    // 存放路径, the stored path of the document's attachment.
    static inline const QString kStoredPath = QStringLiteral("存放路径");
    QString storedPath() const { return text(kStoredPath); }
};

namespace Documents {

// The statement of one document's row.
QString rowQuery(const QString &number);

// The stored document, every column; nothing when the register holds no such document.
std::optional<Document> find(Connection &db, const QString &number);
// True when a row carries `number`.
bool exists(Connection &db, const QString &number);

// Stores `document` as a new document under `number`, as 新登记. A number already
// taken is refused by the unique index.
WriteResult insert(Connection &db, const QString &number, const Document &document);

// The 存放路径 of a new document stored under `number` (an attachment's stored name
// depends on it).
using StoredPathFor = std::function<QString(const QString &number)>;
// Registers `document` as a new document, proposed under `number` (drawn by
// nextNumber() when the form was opened). When another clerk, on this workstation or
// another, has stored that number since, the document takes the next free number of
// `year` instead and `number` says which: the caller tells the user. Registrations of
// all workstations take their turn here, and the unique index refuses what slips past
// (a writer that does not take its turn); such a refusal is retried with the next free
// number. `storedPathFor`, when given, is asked for 存放路径 at each try.
WriteResult registerNew(Connection &db, QString &number, int year, const Document &document,
                        const StoredPathFor &storedPathFor = {});
// Writes the columns `changes` holds into the stored document; its 处理状态 stays.
// `before` (when given) receives the document as it was stored.
WriteResult update(Connection &db, const QString &number, const Document &changes, Document *before = nullptr);
// The same, and registers the document again: whatever state it had reached, it is
// 新登记 afterwards.
WriteResult registerAgain(Connection &db, const QString &number, const Document &changes,
                          Document *before = nullptr);

// The changes of state.
WriteResult signOpinion(Connection &db, const QString &number, const QString &opinion);
WriteResult startCirculation(Connection &db, const QString &number);
WriteResult endCirculation(Connection &db, const QString &number);

struct ArchiveEntry {
    QDateTime time; // the day only is stored
    QString archiveNumber;
    QString archivedBy;
    QString place;
};
WriteResult archive(Connection &db, const QString &number, const ArchiveEntry &entry);

// True when a stored document other than `number` names `storedPath` in 存放路径.
bool attachmentNamedByAnother(Connection &db, const QString &storedPath, const QString &number);
// Writes 存放路径 of the stored document; Missing when it is gone.
WriteResult setStoredPath(Connection &db, const QString &number, const QString &storedPath);

// Empties the register for a new start: every document, then every hand-over, each
// table on its own. `done` is called after each table with its name and whether it
// was emptied.
void emptyRegister(Connection &db, const std::function<void(int step, const QString &table, bool emptied)> &done);

// Deletes the document and its hand-overs, together or not at all. The attachment
// file stays on disk. An empty number deletes nothing (Missing).
WriteResult remove(Connection &db, const QString &number);

// Registration numbers: the four-digit year followed by a running number of that
// year, padded with "0" to five digits (202600001); six or more digits are written in
// full. The number a new registration gets in `year` follows the greatest number of
// that year by running number; numbers of other years, later ones included, are not
// looked at.
QString nextNumber(Connection &db, int year);
// The number that follows `greatest` in `year` (`greatest` empty: the year's first).
QString numberAfter(const QString &greatest, int year);

} // namespace Documents
