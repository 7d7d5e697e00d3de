#include "records/copy/restore.h"

#include "records/file/file_handle.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/schema.h"
#include "records/text/sql_text.h"

#include <QFileInfo>
#include <QList>
#include <QPair>

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace Restore {

namespace {

constexpr qint64 kProgressEvery = 1000;

// What the row counter of the copy reports to.
struct RowCounter {
    const Progress *progress = nullptr;
    int table = 0;
    qint64 done = 0;
    qint64 total = 0;
};

// velmora_row(): true for every row, counting the rows the copy reads.
void countRow(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *c = static_cast<RowCounter *>(sqlite3_user_data(ctx));
    if (++c->done % kProgressEvery == 0 && c->progress && *c->progress)
        (*c->progress)(c->table, c->done, c->total);
    sqlite3_result_int(ctx, 1);
}

// INSERT INTO main.T (matched columns) SELECT (their values) FROM the source's T;
// empty when no column can be copied.
QString copyStatement(records::FileHandle &db, const QString &table)
{
    QStringList targetColumns, names, values;
    for (const auto &[name, declared] : db.columns(QStringLiteral("main"), table)) {
        (void)declared;
        targetColumns << name;
    }
    for (const Rules::CopiedColumn &c : Rules::matchedColumns(db, Source::schema(), table, targetColumns)) {
        names << SqlText::quotedName(c.name);
        values << c.value;
    }
    if (names.isEmpty())
        return {};
    const QString from = Source::schema() + QLatin1Char('.') + SqlText::quotedName(table);
    return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4 WHERE velmora_row()")
        .arg(SqlText::quotedName(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')), from);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Outcome fail(Status s, const QString &table = {}) { return {s, table, {}}; }

// Fills every table from the attached source inside the open transaction.
Outcome copyAll(records::FileHandle &db, Source::Attached &source, const Progress &progress)
{
    for (const QString &table : tableOrder())
        if (!db.exec(QStringLiteral("DELETE FROM main.%1").arg(SqlText::quotedName(table))))
            return fail(Status::CopyFailed, table);
    RowCounter counter;
    counter.progress = &progress;
    sqlite3_create_function(db.db(), "velmora_row", 0, SQLITE_UTF8, &counter, countRow, nullptr, nullptr);
    for (int i = 0; i < tableOrder().size(); ++i) {
        const QString &table = tableOrder()[i];
        counter = {&progress, i, 0, source.rowCount(db, table)};
        if (progress)
            progress(i, 0, counter.total);
        QString sql = copyStatement(db, table);
        bool ok = true;
        if (sql.isEmpty()) { // no column in common: each source row still gives a row of defaults
            sql = QStringLiteral("INSERT INTO main.%1 DEFAULT VALUES").arg(SqlText::quotedName(table));
            for (qint64 r = 0; ok && r < counter.total; ++r)
                ok = db.exec(sql);
        } else {
            ok = db.exec(sql);
        }
        if (!ok)
            return fail(Status::CopyFailed, table);
        if (progress)
            progress(i, counter.total, counter.total);
    }
    return {};
}

} // namespace

const QStringList &tableOrder()
{
    static const QStringList order = {Schema::kReportInfo, Schema::kCirculation, Schema::kSenderUnits,
                                      Schema::kDocuments, Schema::kUsers};
    return order;
}

Outcome checkSource(const QString &source, const QString &target, const QString &password)
{
    if (source.trimmed().isEmpty() || !QFileInfo(source).isFile())
        return fail(Status::SourceMissing);
    if (sameFile(source, target))
        return fail(Status::SourceIsTarget);
    if (Source::isAccessFile(source))
        return Source::checkAccessFile(source, password);
    records::FileHandle src;
    switch (src.open(source, password)) {
    case records::FileHandle::Opened::Ok:
        break;
    case records::FileHandle::Opened::NoFile:
        return fail(Status::SourceMissing);
    case records::FileHandle::Opened::NotReadable:
        return fail(Status::SourceUnreadable);
    case records::FileHandle::Opened::Damaged:
        return fail(Status::SourceDamaged);
    }
    const QStringList present = src.tables();
    for (const QString &table : tableOrder())
        if (!present.contains(table))
            return fail(Status::TableMissing, table);
    // Reads every page: a copy cut off short fails here, before anything is emptied.
    if (src.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QStringLiteral("ok"))
        return fail(Status::SourceDamaged);
    return {};
}

Outcome run(const QString &source, const QString &target, const QString &password, const Progress &progress)
{
    const Outcome checked = checkSource(source, target, password);
    if (checked.status != Status::Done)
        return checked;
    records::FileHandle db;
    if (db.open(target, password) != records::FileHandle::Opened::Ok)
        return fail(Status::TargetUnavailable);
    Rules::installPasswordRule(db);
    Source::Attached attached;
    Outcome outcome = attached.attach(db, source, password);
    if (outcome.status != Status::Done)
        return outcome;
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        outcome = fail(Status::TargetUnavailable);
    else {
        outcome = copyAll(db, attached, progress);
        if (outcome.status == Status::Done && !db.exec(QStringLiteral("COMMIT")))
            outcome = fail(Status::CopyFailed, tableOrder().constLast());
        if (outcome.status != Status::Done)
            db.exec(QStringLiteral("ROLLBACK"));
    }
    attached.detach(db);
    return outcome;
}

} // namespace Restore
