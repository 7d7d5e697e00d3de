#include "tables/documents.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/sql_text.h"
#include "tables/hand_overs.h"
#include "tables/logged_change.h"

QString Document::text(const QString &column) const { return columns.value(column).toString(); }

qint32 Document::integer(const QString &column) const { return columns.value(column).toInt(); }

QDateTime Document::date(const QString &column) const
{
    const QVariant v = columns.value(column);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : DateText::nullDate();
}

namespace Documents {

namespace {

// Opens the document's row in `row` (bound to a connection); false when the register
// holds no such document. The caller closes `row`.
bool openRow(Recordset &row, const QString &number)
{
    row.open(rowQuery(number));
    return row.recordCount() > 0;
}

const QString kNumber = QStringLiteral("登记号");
const QString kState = QStringLiteral("处理状态");
// The lock every registration takes while it checks and stores its number.
const QString kNumberLock = QStringLiteral("收文登记表.登记号");
// Refusals by the unique index before giving up (each means a writer outside the
// lock took the number in between).
constexpr int kNumberAttempts = 10;

QString yearText(int year) { return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')); }

// The running number of `number` when it belongs to `year`, -1 otherwise.
qint64 runningNumber(const QString &number, int year)
{
    const QString prefix = yearText(year);
    if (!number.startsWith(prefix) || number.size() == prefix.size())
        return -1;
    const QString rest = number.mid(prefix.size());
    for (const QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    return ok ? n : -1;
}

// Every column of the current row, each read as the kind its column is declared.
Document fromRow(Recordset &row)
{
    Document d;
    for (int i = 0; i < row.fieldCount(); ++i) {
        switch (row.fieldType(i)) {
        case AdoType::Date:
        case AdoType::Timestamp:
            d.set(row.fieldName(i), row.date(i));
            break;
        case AdoType::SmallInt:
        case AdoType::Integer:
        case AdoType::BigInt:
        case AdoType::UnsignedTinyInt:
            d.set(row.fieldName(i), row.integer(i));
            break;
        default:
            d.set(row.fieldName(i), row.text(i));
        }
    }
    d.number = d.columns.take(kNumber).toString();
    d.state = d.columns.take(kState).toString();
    return d;
}

// Writes the columns `d` holds into the current row; a document's dates carry the
// day only.
void writeColumns(Recordset &row, const Document &d)
{
    for (auto it = d.columns.cbegin(); it != d.columns.cend(); ++it) {
        const QVariant &v = it.value();
        if (v.typeId() == QMetaType::QDateTime)
            row.setDate(it.key(), v.toDateTime(), true);
        else if (v.typeId() == QMetaType::Int)
            row.setInteger(it.key(), v.toInt());
        else
            row.setText(it.key(), v.toString());
    }
}

// Stores the row `row` holds; the engine's text when it refused.
WriteResult store(Recordset &row, Connection &db)
{
    const bool stored = row.update();
    row.close();
    return stored ? WriteResult::stored() : WriteResult::refused(db.lastError());
}

// A document's values as the log shows them: days as days, an empty day as nothing.
QHash<QString, QVariant> loggedValues(const QHash<QString, QVariant> &columns)
{
    QHash<QString, QVariant> shown;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const QVariant &v = it.value();
        if (v.typeId() != QMetaType::QDateTime)
            shown.insert(it.key(), v.toString());
        else
            shown.insert(it.key(), v.toDateTime().date().year() < 1900
                                       ? QString()
                                       : v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return shown;
}

// What a change of the document `was` by `changes` (and `state`) changes, column by column.
QVector<AuditLog::Change> changesOf(const Document &was, const Document &changes, const QString &state)
{
    QHash<QString, QVariant> before;
    for (auto it = changes.columns.cbegin(); it != changes.columns.cend(); ++it)
        before.insert(it.key(), was.columns.value(it.key()));
    QVector<AuditLog::Change> diff = AuditLog::differences(loggedValues(before), loggedValues(changes.columns));
    if (!state.isEmpty() && state != was.state)
        diff.append({kState, was.state, state});
    return diff;
}

// A new document's row of the log: every value it was stored with.
AuditLog::Entry registration(const QString &number, const Document &document)
{
    QVector<AuditLog::Change> diff = AuditLog::differences({}, loggedValues(document.columns));
    diff.append({kState, QString(), Schema::kNewlyRegistered});
    return {AuditLog::Kind::Register, number, diff};
}

// A deleted document's row of the log: every value it held.
AuditLog::Entry removal(const Document &was)
{
    QVector<AuditLog::Change> diff = AuditLog::differences(loggedValues(was.columns), {});
    diff.prepend({kState, was.state, QString()});
    return {AuditLog::Kind::Delete, was.number, diff};
}

// The one place a stored document changes: opens it, hands it as it was to `before`,
// writes `changes` and, when given, the new 处理状态 (insert() sets the first), and
// stores it.
WriteResult rewriteRow(Connection &db, const QString &number, const Document &changes, Document *before,
                       const QString &state)
{
    Recordset row;
    row.bind(&db);
    if (!openRow(row, number)) {
        row.close();
        return WriteResult::missing();
    }
    if (before)
        *before = fromRow(row);
    writeColumns(row, changes);
    if (!state.isEmpty())
        row.setText(kState, state);
    return store(row, db);
}

// The same with the change's row of the log of `kind` (none: not logged), in one
// transaction.
WriteResult rewrite(Connection &db, const QString &number, const Document &changes, Document *before,
                    const QString &state = {}, const QString &kind = {})
{
    if (kind.isEmpty())
        return rewriteRow(db, number, changes, before, state);
    Document was;
    Document *read = before ? before : &was;
    return Logged::change(
        db, [&] { return rewriteRow(db, number, changes, read, state); },
        [&] { return AuditLog::Entry{kind, number, changesOf(*read, changes, state)}; });
}

Document oneColumn(const QString &column, const QVariant &value)
{
    Document d;
    d.set(column, value);
    return d;
}

} // namespace

QString rowQuery(const QString &number)
{
    return QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number);
}

std::optional<Document> find(Connection &db, const QString &number)
{
    Recordset row;
    row.bind(&db);
    std::optional<Document> found;
    if (openRow(row, number))
        found = fromRow(row);
    row.close();
    return found;
}

bool exists(Connection &db, const QString &number)
{
    Recordset row;
    row.bind(&db);
    const bool found = openRow(row, number);
    row.close();
    return found;
}

WriteResult insert(Connection &db, const QString &number, const Document &document)
{
    Recordset row;
    row.bind(&db);
    row.open(QStringLiteral("select * from 收文登记表"));
    row.addNew();
    row.setText(kNumber, number);
    writeColumns(row, document);
    row.setText(kState, Schema::kNewlyRegistered);
    return store(row, db);
}

namespace {

// One try under the lock: a number found taken gives way to the next free one, then
// the row is stored and committed. `refusedTaken` says the unique index refused it.
WriteResult storeUnderLock(Connection &db, QString &number, int year, const Document &document,
                           const StoredPathFor &storedPathFor, bool &refusedTaken)
{
    refusedTaken = false;
    if (!db.beginLocked(kNumberLock))
        return WriteResult::refused(db.lastError());
    if (exists(db, number))
        number = nextNumber(db, year);
    const QString tried = number;
    Document numbered = document;
    if (storedPathFor)
        numbered.set(Document::kStoredPath, storedPathFor(tried));
    WriteResult written = insert(db, tried, numbered);
    if (written && Logged::append(db, registration(tried, numbered)) && db.commit())
        return written;
    const QString why = written ? db.lastError() : written.error;
    // On the server a refused statement spoils the whole transaction: what follows
    // runs after the rollback. A commit that failed is not tried again: when only its
    // answer was lost, the document is stored and a retry would store it twice.
    db.rollback();
    refusedTaken = !written && exists(db, tried);
    return WriteResult::refused(why);
}

} // namespace

WriteResult registerNew(Connection &db, QString &number, int year, const Document &document,
                        const StoredPathFor &storedPathFor)
{
    WriteResult written;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        bool refusedTaken = false;
        written = storeUnderLock(db, number, year, document, storedPathFor, refusedTaken);
        if (written || !refusedTaken)
            return written;
    }
    return written;
}

WriteResult update(Connection &db, const QString &number, const Document &changes, Document *before)
{
    return rewrite(db, number, changes, before, {}, AuditLog::Kind::Edit);
}

WriteResult registerAgain(Connection &db, const QString &number, const Document &changes, Document *before)
{
    return rewrite(db, number, changes, before, Schema::kNewlyRegistered, AuditLog::Kind::Register);
}

WriteResult signOpinion(Connection &db, const QString &number, const QString &opinion)
{
    return rewrite(db, number, oneColumn(QStringLiteral("拟办意见"), opinion), nullptr, Schema::kOpinionSigned,
                   AuditLog::Kind::Opinion);
}

WriteResult startCirculation(Connection &db, const QString &number)
{
    return rewrite(db, number, {}, nullptr, Schema::kInCirculation, AuditLog::Kind::Circulate);
}

WriteResult endCirculation(Connection &db, const QString &number)
{
    return rewrite(db, number, {}, nullptr, Schema::kCirculationEnded, AuditLog::Kind::EndCirculation);
}

WriteResult archive(Connection &db, const QString &number, const ArchiveEntry &entry)
{
    Document filed;
    filed.set(QStringLiteral("存档时间"), entry.time);
    filed.set(QStringLiteral("存档编号"), entry.archiveNumber);
    filed.set(QStringLiteral("存档人"), entry.archivedBy);
    filed.set(QStringLiteral("存档位置"), entry.place);
    return rewrite(db, number, filed, nullptr, Schema::kArchived, AuditLog::Kind::Archive);
}

WriteResult remove(Connection &db, const QString &number)
{
    // Without this guard the rows whose 登记号 is '' would go.
    if (number.isEmpty())
        return WriteResult::missing();
    Recordset rs;
    rs.bind(&db);
    // The hand-overs first, then the document, together or not at all.
    if (!db.begin())
        return WriteResult::refused(db.lastError());
    rs.open(HandOvers::allRowsQuery(number));
    bool ok = rs.recordCount() == 0 || rs.remove(Recordset::AllRows);
    std::optional<Document> was;
    if (ok && openRow(rs, number)) {
        was = fromRow(rs);
        ok = rs.remove(Recordset::CurrentRow);
    }
    rs.close();
    if (ok && was)
        ok = Logged::append(db, removal(*was));
    if (ok && db.commit())
        return WriteResult::stored();
    const QString why = db.lastError();
    db.rollback();
    return WriteResult::refused(why);
}

QString numberAfter(const QString &greatest, int year)
{
    const qint64 current = runningNumber(greatest, year);
    const qint64 s = current < 0 ? 0 : current;
    return yearText(year) + QStringLiteral("%1").arg(s + 1, 5, 10, QLatin1Char('0'));
}

QString nextNumber(Connection &db, int year)
{
    // Every text that begins with the year lies between the year and the year after it
    // in text order. Text order alone would put 2026100000 before 202699999, so the
    // greatest is taken by running number, and the rows need no order.
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 登记号 from 收文登记表 where 登记号>=") + SqlText::quoted(yearText(year)) +
            QStringLiteral(" and 登记号<") + SqlText::quoted(yearText(year + 1)));
    QString greatest;
    qint64 best = -1;
    const int count = rs.recordCount();
    rs.moveFirst();
    for (int i = 0; i < count; ++i) {
        const QString number = rs.text("登记号");
        const qint64 n = runningNumber(number, year);
        if (n > best) {
            best = n;
            greatest = number;
        }
        rs.moveNext();
    }
    rs.close();
    return numberAfter(greatest, year);
}

bool attachmentNamedByAnother(Connection &db, const QString &storedPath, const QString &number)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 登记号 from 收文登记表 where 存放路径=") + SqlText::quoted(storedPath) +
            QStringLiteral(" and 登记号<>") + SqlText::quoted(number));
    const bool named = rs.recordCount() > 0;
    rs.close();
    return named;
}

WriteResult setStoredPath(Connection &db, const QString &number, const QString &storedPath)
{
    return rewrite(db, number, oneColumn(Document::kStoredPath, storedPath), nullptr);
}

void emptyRegister(Connection &db, const std::function<void(int step, const QString &table, bool emptied)> &done)
{
    const QStringList tables = {Schema::kDocuments, Schema::kCirculation};
    // Each table is emptied with its own row of the log; the log itself is kept.
    for (int k = 0; k < tables.size(); ++k)
        done(k + 1, tables[k], Logged::change(
                                   db, [&] { return db.execute(QStringLiteral("delete * from ") + tables[k]); },
                                   [&] { return AuditLog::Entry{AuditLog::Kind::Initialise, tables[k], {}}; }));
}

} // namespace Documents
