/*
 * Builds the queries on 传阅登记表 and reads, adds and changes its rows through the caller's
 * connection. Reads open a recordset, copy what they need and close it again. The writes differ in
 * who holds the transaction: add() begins a locked one itself and hands the outcome to
 * Logged::finish(), while change() passes its work as callbacks to Logged::change(). Either way
 * the row and its log entry are committed together or rolled back together.
 */
#include "tables/hand_overs.h"

#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "tables/logged_change.h"

namespace HandOvers {

namespace {

// Leaves out 登记号, which the queries only filter by; change() selects it in addition because
// writeFields() sets it.
const QString kColumns = QStringLiteral("传阅序号,传阅时间,阅文人员,阅文意见,返回时间,备注");

QString shownColumnsQuery(const QString &document)
{
    return QStringLiteral("select ") + kColumns + QStringLiteral(" from 传阅登记表 where 登记号=") + SqlText::quoted(document);
}

void writeFields(Recordset &row, const QString &document, const HandOver &h)
{
    row.setText("登记号", document);
    row.setText("传阅序号", h.sequence);
    // With false the time of day is kept, and loggedValues() accordingly shows it to the second.
    row.setDate("传阅时间", h.handedAt, false);
    row.setText("阅文人员", h.reader);
    row.setText("阅文意见", h.opinion);
    row.setDate("返回时间", h.returnedAt, false);
    row.setText("备注", h.note);
}

// A hand-over's values as the log shows them: days as days, an empty day as nothing.
QHash<QString, QVariant> loggedValues(const HandOver &h)
{
    const auto day = [](const QDateTime &t) {
        return t.date().year() < 1900 ? QString() : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    return {{QStringLiteral("传阅序号"), h.sequence}, {QStringLiteral("传阅时间"), day(h.handedAt)},
            {QStringLiteral("阅文人员"), h.reader},   {QStringLiteral("阅文意见"), h.opinion},
            {QStringLiteral("返回时间"), day(h.returnedAt)}, {QStringLiteral("备注"), h.note}};
}

WriteResult store(Recordset &row, Connection &db)
{
    const bool stored = row.update();
    row.close();
    return stored ? WriteResult::stored() : WriteResult::refused(db.lastError());
}

} // namespace

QString listQuery(const QString &document) { return shownColumnsQuery(document) + QStringLiteral(" ORDER BY 传阅序号 DESC"); }

QString allRowsQuery(const QString &document)
{
    return QStringLiteral("select * from 传阅登记表 where 登记号=") + SqlText::quoted(document);
}

int count(Connection &db, const QString &document)
{
    Recordset rows;
    rows.bind(&db);
    rows.open(shownColumnsQuery(document));
    const int n = rows.recordCount();
    rows.close();
    return n;
}

HandOver one(Connection &db, const QString &document, const QString &sequence)
{
    Recordset row;
    row.bind(&db);
    row.open(shownColumnsQuery(document) + QStringLiteral(" AND 传阅序号=") + SqlText::quoted(sequence));
    // These values stand when no row is found, so the caller gets back the sequence it asked for
    // with everything else empty.
    HandOver h{sequence, DateText::nullDate(), {}, {}, DateText::nullDate(), {}};
    if (row.recordCount() > 0)
        h = {sequence, row.date("传阅时间"), row.text("阅文人员"), row.text("阅文意见"), row.date("返回时间"), row.text("备注")};
    row.close();
    return h;
}

namespace {

// Compares the whole text, not the leading number: a stored "3a" does not make "3" taken.
bool taken(Connection &db, const QString &document, const QString &sequence)
{
    Recordset row;
    row.bind(&db);
    row.open(shownColumnsQuery(document) + QStringLiteral(" AND 传阅序号=") + SqlText::quoted(sequence));
    const bool found = row.recordCount() > 0;
    row.close();
    return found;
}

// The proposed 传阅序号, or when the document holds it already the next free one.
// A register moved from elsewhere may hold one number twice, or a later number
// added before an earlier one: the search goes on past every number in use.
QString freeSequence(Connection &db, const QString &document, const QString &proposed)
{
    if (!taken(db, document, proposed))
        return proposed;
    QString next = nextSequence(db, document);
    // If 5 was added before 3, nextSequence() proposes 4; were 4 and 5 both in use, the loop would
    // end at 6. It ends because each step goes one higher.
    while (taken(db, document, next))
        next = QString::number(leadingNumber(next) + 1);
    return next;
}

} // namespace

WriteResult add(Connection &db, const QString &document, const HandOver &handOver, QString *stored)
{
    // The hand-overs of one document take their turn; other documents' do not wait.
    if (!db.beginLocked(QStringLiteral("传阅登记表.登记号=") + document))
        return WriteResult::refused(db.lastError());
    HandOver h = handOver;
    // Must run after beginLocked(): checked earlier, the number could be taken by another clerk
    // before this row is stored.
    h.sequence = freeSequence(db, document, handOver.sequence);
    Recordset row;
    row.bind(&db);
    row.open(QStringLiteral("select * from 传阅登记表"));
    row.addNew();
    writeFields(row, document, h);
    const WriteResult written =
        Logged::finish(db, store(row, db),
                       {AuditLog::Kind::Circulate, document, AuditLog::differences({}, loggedValues(h))});
    // Set only once the commit has succeeded; after a refusal the caller's text is left as it was.
    if (written && stored)
        *stored = h.sequence;
    return written;
}

WriteResult change(Connection &db, const QString &document, const QString &sequence, const HandOver &handOver)
{
    // Filled by `write` and read by the log callback. Logged::change() calls the callback second,
    // and only when the write succeeded.
    HandOver was;
    const auto write = [&] {
        Recordset row;
        row.bind(&db);
        row.open(QStringLiteral("select 登记号,") + kColumns + QStringLiteral(" from 传阅登记表 where 登记号=") +
                 SqlText::quoted(document) + QStringLiteral(" AND 传阅序号=") + SqlText::quoted(sequence));
        if (row.recordCount() == 0) {
            row.close();
            return WriteResult::missing();
        }
        // The old values have to be read before writeFields() overwrites the row, or the log would
        // show no difference.
        was = {sequence, row.date("传阅时间"), row.text("阅文人员"), row.text("阅文意见"), row.date("返回时间"),
               row.text("备注")};
        writeFields(row, document, handOver);
        return store(row, db);
    };
    // A hand-over is changed when its reader brings the document back.
    return Logged::change(db, write, [&] {
        return AuditLog::Entry{AuditLog::Kind::Return, document,
                               AuditLog::differences(loggedValues(was), loggedValues(handOver))};
    });
}

// Follows the row with the highest 记录顺序, not the highest number, so the result may already be in
// use and add() checks it through freeSequence(). After "12" comes "13", after "3a" comes "4".
QString nextSequence(Connection &db, const QString &document)
{
    Recordset last;
    last.bind(&db);
    last.open(QStringLiteral("select 传阅序号 from 传阅登记表 where 登记号=") + SqlText::quoted(document) +
              QStringLiteral(" ORDER BY 记录顺序 DESC"));
    const int previous = last.recordCount() > 0 ? leadingNumber(last.text("传阅序号")) : 0;
    last.close();
    return QString::number(previous + 1);
}

int leadingNumber(const QString &sequence)
{
    const QString text = sequence.trimmed();
    int end = 0;
    // isDigit() also accepts digits of other scripts; the bound of 128 keeps to 0 to 9.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
        ++end;
    // toInt() fails on an empty text and on a number too large for an int, and both give 0.
    bool ok = false;
    const int n = text.left(end).toInt(&ok);
    return ok ? n : 0;
}

} // namespace HandOvers
