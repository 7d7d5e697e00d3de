#include "tables/documents.h"

#include "records/connection.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/sql_text.h"
#include "tables/hand_overs.h"

namespace Documents {

namespace {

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

// Stores the row `row` holds; the engine's text when it refused.
WriteResult store(Recordset &row, Connection &db)
{
    const bool stored = row.update();
    row.close();
    return stored ? WriteResult::stored() : WriteResult::refused(db.lastError());
}

// Opens the stored document, lets `change` write into it, and stores it.
WriteResult rewrite(Connection &db, const QString &number, const Fields &change)
{
    Recordset row;
    row.bind(&db);
    if (!find(row, number)) {
        row.close();
        return WriteResult::missing();
    }
    change(row);
    return store(row, db);
}

// The one place a stored document moves to another 处理状态 (insert() sets the first).
WriteResult moveTo(Connection &db, const QString &number, const QString &state, const Fields &alongWith = {})
{
    return rewrite(db, number, [&](Recordset &row) {
        if (alongWith)
            alongWith(row);
        row.setText(kState, state);
    });
}

} // namespace

QString rowQuery(const QString &number)
{
    return QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number);
}

bool find(Recordset &row, const QString &number)
{
    row.open(rowQuery(number));
    return row.recordCount() > 0;
}

bool exists(Connection &db, const QString &number)
{
    Recordset row;
    row.bind(&db);
    const bool found = find(row, number);
    row.close();
    return found;
}

WriteResult insert(Connection &db, const QString &number, const Fields &fields)
{
    Recordset row;
    row.bind(&db);
    row.open(QStringLiteral("select * from 收文登记表"));
    row.addNew();
    row.setText("登记号", number);
    fields(row);
    row.setText(kState, Schema::kNewlyRegistered);
    return store(row, db);
}

namespace {

// One try under the lock: a number found taken gives way to the next free one, then
// the row is stored and committed. `refusedTaken` says the unique index refused it.
WriteResult storeUnderLock(Connection &db, QString &number, int year, const NumberedFields &fields, bool &refusedTaken)
{
    refusedTaken = false;
    if (!db.beginLocked(kNumberLock))
        return WriteResult::refused(db.lastError());
    if (exists(db, number))
        number = nextNumber(db, year);
    const QString tried = number;
    WriteResult written = insert(db, tried, [&](Recordset &row) { fields(row, tried); });
    if (written && db.commit())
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

WriteResult registerNew(Connection &db, QString &number, int year, const NumberedFields &fields)
{
    WriteResult written;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        bool refusedTaken = false;
        written = storeUnderLock(db, number, year, fields, refusedTaken);
        if (written || !refusedTaken)
            return written;
    }
    return written;
}

WriteResult update(Connection &db, const QString &number, const Fields &fields) { return rewrite(db, number, fields); }

WriteResult registerAgain(Connection &db, const QString &number, const Fields &fields)
{
    return moveTo(db, number, Schema::kNewlyRegistered, fields);
}

WriteResult signOpinion(Connection &db, const QString &number, const QString &opinion)
{
    return moveTo(db, number, Schema::kOpinionSigned, [&](Recordset &row) { row.setText("拟办意见", opinion); });
}

WriteResult startCirculation(Connection &db, const QString &number)
{
    return moveTo(db, number, Schema::kInCirculation);
}

WriteResult endCirculation(Connection &db, const QString &number)
{
    return moveTo(db, number, Schema::kCirculationEnded);
}

WriteResult archive(Connection &db, const QString &number, const ArchiveEntry &entry)
{
    return moveTo(db, number, Schema::kArchived, [&](Recordset &row) {
        row.setDate("存档时间", entry.time, true);
        row.setText("存档编号", entry.archiveNumber);
        row.setText("存档人", entry.archivedBy);
        row.setText("存档位置", entry.place);
    });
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
    if (ok && find(rs, number))
        ok = rs.remove(Recordset::CurrentRow);
    rs.close();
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
    Recordset row;
    row.bind(&db);
    if (!find(row, number)) {
        row.close();
        return WriteResult::missing();
    }
    row.setText("存放路径", storedPath);
    return store(row, db);
}

void emptyRegister(Connection &db, const std::function<void(int step, const QString &table, bool emptied)> &done)
{
    const QStringList tables = {Schema::kDocuments, Schema::kCirculation};
    for (int k = 0; k < tables.size(); ++k)
        done(k + 1, tables[k], db.execute(QStringLiteral("delete * from ") + tables[k]));
}

} // namespace Documents
