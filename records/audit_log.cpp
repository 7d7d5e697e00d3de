/*
 * Writes the register's changes into 操作日志 as a hash chain, builds the statements that create and
 * list that table, and reads the chain back. append() takes its turn among the writers, reads the
 * last row, hashes the new values with that row's hash and inserts the result, all in the caller's
 * transaction. check() walks the rows by number and rebuilds the same values, so both must keep
 * the same column order and treat empty text alike. Account and clock are shared by the whole
 * process under one mutex.
 */
#include "records/audit_log.h"

#include "records/engine.h"
#include "records/text/sql_text.h"

#include <QHostInfo>
#include <QMutex>

namespace AuditLog {

namespace {

// The values of a row between its number and its hashes, in this order.
const QStringList kValueColumns = {QStringLiteral("时间"), QStringLiteral("服务器时间"), QStringLiteral("账号"),
                                   QStringLiteral("工作站"), QStringLiteral("类别"),     QStringLiteral("对象"),
                                   QStringLiteral("明细")};

// Process-wide state behind setAccount(), setClock() and the appends; the lock lets these run on
// different threads.
struct Actor {
    QMutex lock;
    QString account;
    std::function<QDateTime()> clock;
};

Actor &actor()
{
    static Actor a;
    return a;
}

// The clock runs while the lock is held, and a QMutex is not recursive, so a clock must not call
// account(), setAccount() or setClock(): that would deadlock.
QDateTime now()
{
    QMutexLocker locked(&actor().lock);
    return actor().clock ? actor().clock() : QDateTime::currentDateTime();
}

// Empty and null are one: the engines may give either back for an empty text.
QString stored(const QString &value) { return value.isEmpty() ? QString() : value; }

// Date-times are cut to whole seconds, so two that differ only in milliseconds give the same text
// and differences() sees no change.
QString valueText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// Inside the transaction: on a server the appenders of all workstations take their turn
// from here to their commit, so no two read the same last row and the chain never forks.
// (A file has one writer at a time anyway.)
bool takeTurn(const Handle &h)
{
    // The server releases this lock when the transaction ends, by commit or rollback. Outside a
    // transaction it would be gone after this statement.
    return !h.onServer || h.run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended('velmora log', 0))"), {});
}

// The last row's number and hash, or 0 and the first link for an empty log.
bool lastRow(const Handle &h, qint64 *number, QByteArray *hash)
{
    // firstRow tells a failure (false) from an empty log (true with no values). Mixing them up
    // would start numbering at 1 again.
    QVariantList row;
    if (!h.firstRow(QStringLiteral("SELECT 日志号, 哈希 FROM 操作日志 ORDER BY 日志号 DESC LIMIT 1"), &row))
        return false;
    *number = row.isEmpty() ? 0 : row[0].toLongLong();
    *hash = row.isEmpty() ? AuditChain::firstLink() : row[1].toString().toLatin1();
    return true;
}

// PostgreSQL's now() is the start of the transaction, so rows of one transaction share it and it
// can lie before the wait for the turn. A failed query gives an empty text.
QString serverTime(const Handle &h)
{
    QVariantList row;
    h.firstRow(QStringLiteral("SELECT to_char(now(), 'YYYY-MM-DD HH24:MI:SS.US TZH')"), &row);
    return row.isEmpty() ? QString() : row[0].toString();
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

const QString &table()
{
    static const QString name = QStringLiteral("操作日志");
    return name;
}

// append() binds and check() reads by position in this list: 0 is the number, 1 to 7 the values, 8
// the previous hash and 9 the row's own.
const QStringList &columns()
{
    static const QStringList all = QStringList{QStringLiteral("日志号")} + kValueColumns +
                                   QStringList{QStringLiteral("前一哈希"), QStringLiteral("哈希")};
    return all;
}

bool isOwnTable(const QString &name) { return name == table(); }

// Must stay the name that indexStatement() writes out.
const QString &indexName()
{
    static const QString name = QStringLiteral("操作日志_对象");
    return name;
}

QString indexStatement() { return QStringLiteral("CREATE INDEX 操作日志_对象 ON 操作日志 (对象)"); }

QStringList fileLayout()
{
    return {QStringLiteral("CREATE TABLE 操作日志 (日志号 INTEGER PRIMARY KEY, 时间 TEXT, 服务器时间 TEXT, 账号 TEXT, "
                           "工作站 TEXT, 类别 TEXT, 对象 TEXT, 明细 TEXT, 前一哈希 TEXT NOT NULL, 哈希 TEXT NOT NULL)"),
            indexStatement()};
}

// The order matters: the table comes before its index and triggers, and the function before the
// triggers that execute it. COLLATE "C" compares text by bytes, so the period filter does not
// depend on the server's locale.
QStringList serverLayout()
{
    return {
        QStringLiteral("CREATE TABLE 操作日志 (日志号 bigint PRIMARY KEY, 时间 text COLLATE \"C\", 服务器时间 text COLLATE \"C\", "
                       "账号 text COLLATE \"C\", 工作站 text COLLATE \"C\", 类别 text COLLATE \"C\", 对象 text COLLATE \"C\", "
                       "明细 text COLLATE \"C\", 前一哈希 text COLLATE \"C\" NOT NULL, 哈希 text COLLATE \"C\" NOT NULL)"),
        indexStatement(),
        QStringLiteral("CREATE OR REPLACE FUNCTION velmora_log_takes_new_rows_only() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'the log of changes takes new rows only'; END $$"),
        QStringLiteral("CREATE TRIGGER 操作日志_只增 BEFORE UPDATE OR DELETE ON 操作日志 FOR EACH ROW "
                       "EXECUTE FUNCTION velmora_log_takes_new_rows_only()"),
        QStringLiteral("CREATE TRIGGER 操作日志_不清空 BEFORE TRUNCATE ON 操作日志 FOR EACH STATEMENT "
                       "EXECUTE FUNCTION velmora_log_takes_new_rows_only()"),
        // Every role that was given the table (by default privileges, say), its owner too,
        // keeps only the right to read it and add to it.
        QStringLiteral("DO $$ DECLARE g text; BEGIN "
                       "REVOKE UPDATE, DELETE, TRUNCATE ON 操作日志 FROM PUBLIC; "
                       "FOR g IN SELECT DISTINCT a.grantee::regrole::text FROM pg_class c, aclexplode(c.relacl) a "
                       "WHERE c.oid = '操作日志'::regclass AND a.grantee <> 0 "
                       "AND a.privilege_type IN ('UPDATE', 'DELETE', 'TRUNCATE') LOOP "
                       "EXECUTE format('REVOKE UPDATE, DELETE, TRUNCATE ON 操作日志 FROM %s', g); "
                       "END LOOP; END $$"),
    };
}

const QStringList &kinds()
{
    static const QStringList all = {Kind::Register, Kind::Edit,       Kind::Opinion,  Kind::Circulate,
                                    Kind::Return,   Kind::EndCirculation, Kind::Archive, Kind::Delete,
                                    Kind::Initialise, Kind::Restore,  Kind::Import,   Kind::Account,
                                    Kind::SenderUnit, Kind::SheetTitle, Kind::SignIn,  Kind::SignInRefused};
    return all;
}

namespace {

const QString kShown = QStringLiteral("日志号,时间,账号,工作站,类别,对象,明细");

// Shared by the list and its count, so both cover the same rows. The filter's texts become part of
// the statement instead of being bound, hence the quoting.
QString whereOf(const Filter &f)
{
    QStringList terms;
    // 时间 is kept as "yyyy-MM-dd HH:mm:ss" text, whose order is the time's.
    if (!f.from.isNull())
        terms << QStringLiteral("时间>=") + SqlText::quoted(f.from.toString(QStringLiteral("yyyy-MM-dd")));
    // The last day counts in full: for 30 June the bound is 时间 before 1 July, which lets 23:59:59
    // on the 30th through. Comparing with the bare day by <= would drop that day, since a day with
    // a time sorts after the day alone.
    if (!f.to.isNull())
        terms << QStringLiteral("时间<") + SqlText::quoted(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    if (!f.account.isEmpty())
        terms << QStringLiteral("账号=") + SqlText::quoted(f.account);
    if (!f.kind.isEmpty())
        terms << QStringLiteral("类别=") + SqlText::quoted(f.kind);
    if (!f.subject.isEmpty())
        terms << QStringLiteral("对象=") + SqlText::quoted(f.subject);
    return terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

} // namespace

QString listStatement(const Filter &filter)
{
    return QStringLiteral("select ") + kShown + QStringLiteral(" from 操作日志") + whereOf(filter) +
           QStringLiteral(" order by 日志号 desc");
}

QString countStatement(const Filter &filter)
{
    return QStringLiteral("select count(*) from 操作日志") + whereOf(filter);
}

// An empty number sets no condition, so the statement then lists the whole log.
QString documentStatement(const QString &number)
{
    Filter f;
    f.subject = number;
    return listStatement(f);
}

QVector<Change> differences(const QHash<QString, QVariant> &before, const QHash<QString, QVariant> &after)
{
    QStringList names = before.keys();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            names << it.key();
    // QHash has no fixed key order; sorting gives the same changes the same order in 明细.
    names.sort();
    QVector<Change> changes;
    for (const QString &name : names) {
        // A missing column gives an invalid QVariant, whose text is empty like a null's. Because
        // texts are compared, the number 5 equals the text "5", and a mere change of type is not
        // logged.
        const QVariant old = before.value(name), now = after.value(name);
        if (valueText(old) != valueText(now))
            changes.append({name, old, now});
    }
    return changes;
}

void setAccount(const QString &name)
{
    QMutexLocker locked(&actor().lock);
    actor().account = name;
}

QString account()
{
    QMutexLocker locked(&actor().lock);
    return actor().account;
}

// An empty function brings back the computer's clock.
void setClock(std::function<QDateTime()> clock)
{
    QMutexLocker locked(&actor().lock);
    actor().clock = std::move(clock);
}

QString workstation() { return QHostInfo::localHostName(); }

// A change from 1 to 2 in column A reads "A：1 → 2". differences() leaves `secret` false, so
// whoever builds the entry must set it for a password column before appending.
QString detailText(const QVector<Change> &changes)
{
    QStringList lines;
    for (const Change &c : changes)
        lines << (c.secret ? c.column + QStringLiteral("：已更改")
                           : c.column + QStringLiteral("：") + valueText(c.before) + QStringLiteral(" → ") +
                                 valueText(c.after));
    return lines.join(QLatin1Char('\n'));
}

bool append(records::Engine &engine, const Entry &entry)
{
    // An engine without a file name is taken to be on a server, which turns on the lock and the
    // server time.
    const Handle h{engine.file().isEmpty(),
                   [&engine](const QString &sql, QVariantList *row) {
                       auto st = engine.prepare(sql);
                       if (!st)
                           return false;
                       row->clear();
                       if (st->step())
                           for (int i = 0; i < st->columnCount(); ++i)
                               *row << st->value(i);
                       return true;
                   },
                   [&engine](const QString &sql, const QVariantList &values) { return engine.run(sql, values); }};
    return append(h, entry);
}

bool append(const Handle &h, const Entry &entry)
{
    qint64 last = 0;
    QByteArray previous;
    // The turn comes before the read. The other way round, two workstations could both find row 41
    // last and both build row 42 on it.
    if (!takeTurn(h) || !lastRow(h, &last, &previous))
        return false;
    // In the order of kValueColumns. The same texts are hashed and stored, so a value changed
    // between the two steps would make check() report the row.
    const QStringList values = {stored(now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                                stored(h.onServer ? serverTime(h) : QString()),
                                stored(account()),
                                stored(workstation()),
                                stored(entry.kind),
                                stored(entry.subject),
                                stored(detailText(entry.changes))};
    const qint64 number = last + 1;
    QVariantList bound{QVariant::fromValue<qint64>(number)};
    for (const QString &v : values)
        bound << (v.isNull() ? QVariant() : QVariant(v));
    bound << QString::fromLatin1(previous) << QString::fromLatin1(AuditChain::hashOf(number, values, previous));
    // One number, seven values and two hashes fill the ten placeholders.
    return h.run(QStringLiteral("INSERT INTO 操作日志 (%1) VALUES (%2)")
                          .arg(columns().join(QLatin1Char(',')), placeholders(int(columns().size()))),
                      bound);
}

Verdict check(records::Engine &engine)
{
    Verdict v;
    auto st = engine.prepareForward(QStringLiteral("SELECT %1 FROM 操作日志 ORDER BY 日志号").arg(columns().join(QLatin1Char(','))));
    if (!st)
        return v;
    AuditChain::Check chain;
    const int last = int(columns().size()) - 1;
    while (st->step()) {
        AuditChain::Row row;
        row.number = st->value(0).toLongLong();
        // With ten columns `last` is 9, so this reads columns 1 to 7 and leaves the hashes at 8
        // and 9. stored() makes an empty text null again as append() did; otherwise its hash would
        // differ.
        for (int i = 1; i < last - 1; ++i)
            row.values << stored(st->value(i).toString());
        row.previous = st->value(last - 1).toString().toLatin1();
        row.hash = st->value(last).toString().toLatin1();
        if (!chain.add(row))
            break;
    }
    // The count includes the row that broke the chain: a break at the fifth row read gives 5.
    v.read = true;
    v.found = chain.found();
    v.rows = chain.rowsRead();
    v.firstBroken = chain.firstBroken();
    return v;
}

QString verdictText(const Verdict &v)
{
    if (!v.read)
        return QStringLiteral("操作日志读取失败！");
    switch (v.found) {
    case AuditChain::Check::Break::None:
        return QStringLiteral("操作日志完整，共%1条记录。").arg(v.rows);
    case AuditChain::Check::Break::Changed:
        return QStringLiteral("操作日志已被改动：第%1号记录的内容与其校验值不符。").arg(v.firstBroken);
    case AuditChain::Check::Break::Unlinked:
        return QStringLiteral("操作日志已被改动：第%1号记录与前一条记录接不上（有记录被删除或插入）。").arg(v.firstBroken);
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace AuditLog
