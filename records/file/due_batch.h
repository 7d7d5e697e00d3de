#pragma once
// What the file derives from its documents and keeps beside them (order keys, keyword
// pairs) is computed for the documents triggers put on a table of documents due: one
// batch reads the first of them with their texts, writes what each row gives, and takes
// them (and any due document that no longer exists) off the list. The kinds differ only
// in the statements and in what a row gives (writeRow).
#include <QString>

#include <sqlcipher/sqlite3.h>

namespace records {

class DueBatch {
public:
    // `read` gives 文档 and then the texts of the first `perBatch` documents of
    // `dueTable`; `write` is what writeRow() binds and steps.
    DueBatch(sqlite3 *db, const QString &dueTable, int perBatch, const QString &read, const QString &write)
        : db_(db)
    {
        prepare(read_, read);
        prepare(write_, write);
        prepare(done_, QStringLiteral("DELETE FROM %1 WHERE 文档 <= ?").arg(dueTable));
        prepare(lastDue_, QStringLiteral("SELECT max(文档) FROM (SELECT 文档 FROM %1 ORDER BY 文档 LIMIT %2)")
                              .arg(dueTable)
                              .arg(perBatch));
    }
    virtual ~DueBatch()
    {
        for (sqlite3_stmt *s : {read_, write_, done_, lastDue_})
            sqlite3_finalize(s);
    }
    DueBatch(const DueBatch &) = delete;
    DueBatch &operator=(const DueBatch &) = delete;

    bool ready() const { return read_ && write_ && done_ && lastDue_; }
    // The engine's code for the last step that failed.
    int failure() const { return failure_; }

    // One batch; false on any failure.
    bool run()
    {
        sqlite3_reset(lastDue_);
        if (!stepped(lastDue_, SQLITE_ROW))
            return false;
        const sqlite3_int64 last = sqlite3_column_int64(lastDue_, 0);
        sqlite3_reset(read_);
        int rc;
        while ((rc = sqlite3_step(read_)) == SQLITE_ROW)
            if (!writeRow(read_, write_))
                return false;
        if (rc != SQLITE_DONE)
            return failed(rc);
        sqlite3_reset(done_);
        sqlite3_bind_int64(done_, 1, last);
        return stepped(done_, SQLITE_DONE);
    }

protected:
    // Writes what the current row of `read` gives through `write`.
    virtual bool writeRow(sqlite3_stmt *read, sqlite3_stmt *write) = 0;

    bool stepped(sqlite3_stmt *stmt, int expected)
    {
        const int rc = sqlite3_step(stmt);
        return rc == expected || failed(rc);
    }

private:
    bool failed(int rc)
    {
        failure_ = rc;
        return false;
    }
    void prepare(sqlite3_stmt *&stmt, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
    }

    sqlite3 *db_;
    sqlite3_stmt *read_ = nullptr;
    sqlite3_stmt *write_ = nullptr;
    sqlite3_stmt *done_ = nullptr;
    sqlite3_stmt *lastDue_ = nullptr;
    int failure_ = SQLITE_OK;
};

} // namespace records
