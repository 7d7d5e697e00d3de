// The file engine's side of whole-register copies: its backup is the engine's own
// export of the file; a restore into it runs as statements of the engine, the source
// attached beside the file, so every table is filled by one statement.
#include "records/file/sqlcipher_engine.h"

#include "records/copy/backup.h"
#include "records/copy/copy_in.h"
#include "records/copy/restore_rules.h"
#include "records/copy/restore_source.h"
#include "records/file/file_handle.h"
#include "records/text/sql_text.h"

#include <sqlcipher/sqlite3.h>

namespace records {

namespace {

using Restore::Outcome;
using Restore::Progress;
using Restore::Status;
using SqlText::quotedName;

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
QString copyStatement(FileHandle &db, const QString &table)
{
    QStringList targetColumns, names, values;
    for (const auto &[name, declared] : db.columns(QStringLiteral("main"), table)) {
        (void)declared;
        targetColumns << name;
    }
    for (const Restore::Rules::CopiedColumn &c :
         Restore::Rules::matchedColumns(db, Restore::Source::schema(), table, targetColumns)) {
        names << quotedName(c.name);
        values << c.value;
    }
    if (names.isEmpty())
        return {};
    const QString from = Restore::Source::schema() + QLatin1Char('.') + quotedName(table);
    return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4 WHERE velmora_row()")
        .arg(quotedName(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')), from);
}

// A restore into the file, through a handle of its own on it: the source is attached
// to that handle and the copy holds the file's write lock from start to end.
class FileCopyIn : public Restore::CopyIn {
public:
    FileCopyIn(const QString &file, const QString &password) : file_(file), password_(password) {}

    Outcome open() override
    {
        if (file_.isEmpty() || db_.open(file_, password_) != FileHandle::Opened::Ok)
            return {Status::TargetUnavailable, {}, {}};
        sqlite3_create_function(db_.db(), "velmora_row", 0, SQLITE_UTF8, &counter_, countRow, nullptr, nullptr);
        return {};
    }
    FileHandle &reader() override { return db_; }
    // The file has one writer at a time: its write lock, taken at once, covers every table.
    Outcome lockTables(const QStringList &) override
    {
        return db_.beginLocked() ? Outcome() : Outcome{Status::TargetUnavailable, {}, {}};
    }
    bool empty(const QString &table) override
    {
        return db_.exec(QStringLiteral("DELETE FROM main.%1").arg(quotedName(table)));
    }
    bool fill(int index, Restore::Source::Attached &source, const Progress &progress) override;
    // The engine itself numbers new rows past every key it has stored, the copied ones too.
    bool setNumbering(const QString &) override { return true; }
    bool finish(bool keep) override
    {
        if (keep && db_.commit())
            return true;
        db_.rollback();
        return !keep;
    }
    bool log(const AuditLog::Entry &entry) override
    {
        const AuditLog::Handle h{false,
                                 [this](const QString &sql, QVariantList *row) {
                                     row->clear();
                                     return db_.forEachRow(sql, [row](const QVariantList &r) {
                                         if (row->isEmpty())
                                             *row = r;
                                         return true;
                                     });
                                 },
                                 [this](const QString &sql, const QVariantList &values) { return db_.exec(sql, values); }};
        return AuditLog::append(h, entry);
    }

private:
    QString file_, password_;
    FileHandle db_;
    RowCounter counter_;
};

bool FileCopyIn::fill(int index, Restore::Source::Attached &source, const Progress &progress)
{
    const QString &table = Restore::tableOrder()[index];
    counter_ = {&progress, index, 0, source.rowCount(db_, table)};
    if (progress)
        progress(index, 0, counter_.total);
    QString sql = copyStatement(db_, table);
    bool ok = true;
    if (sql.isEmpty()) { // no column in common: each source row still gives a row of defaults
        sql = QStringLiteral("INSERT INTO main.%1 DEFAULT VALUES").arg(quotedName(table));
        for (qint64 r = 0; ok && r < counter_.total; ++r)
            ok = db_.exec(sql);
    } else {
        ok = db_.exec(sql);
    }
    if (ok && progress)
        progress(index, counter_.total, counter_.total);
    return ok;
}

} // namespace

Backup::Result SqlCipherEngine::copyOut(const QString &password, const QString &target)
{
    return Backup::copyDatabase(file_, password, target);
}

std::unique_ptr<Restore::CopyIn> SqlCipherEngine::copyIn(const QString &password)
{
    return std::make_unique<FileCopyIn>(file_, password);
}

} // namespace records
