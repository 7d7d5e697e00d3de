/*
 * Stores whole files as rows on the server: one row in 收文附件 per stored path, its bytes as numbered
 * pieces in 收文附件块. Changes, and the reading of a file's pieces, run between begin and end, which
 * undo the work on failure, so no half-written file stays behind. Statements go through exec,
 * which asks for binary results and leaves the reason of a failure in error_; read sends its piece
 * query itself, to take the rows one by one.
 */
#include "records/server/server_scans.h"

#include "records/server/pg_columns.h"
#include "records/server/pg_engine.h"
#include "records/sha256.h"

#include <QIODevice>
#include <QtEndian>

#include <libpq-fe.h>

namespace records {

namespace {

// The same names are spelled out again in kLayout and in the statements below, so a rename has to
// reach all of them.
const QString kFiles = QStringLiteral("收文附件");
const QString kPieces = QStringLiteral("收文附件块");

// The files are scans and documents, most of them compressed already: the server keeps
// their pieces as they come instead of trying to compress each megabyte again.
const char *const kLayout[][2] = {
    {"收文附件", "CREATE TABLE 收文附件 (编号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "存放路径 text COLLATE \"C\" NOT NULL UNIQUE, 大小 bigint NOT NULL, 校验值 text COLLATE \"C\" NOT NULL, "
                 "上传时间 timestamptz NOT NULL DEFAULT now(), 上传人 text NOT NULL)"},
    {"收文附件块", "CREATE TABLE 收文附件块 (附件编号 bigint NOT NULL REFERENCES 收文附件 (编号) ON DELETE CASCADE, "
                   "块号 integer NOT NULL, 内容 bytea NOT NULL, PRIMARY KEY (附件编号, 块号))"},
    {"收文附件块", "ALTER TABLE 收文附件块 ALTER COLUMN 内容 SET STORAGE EXTERNAL"},
};

const QString kSavepoint = QStringLiteral("velmora_scan");

} // namespace

// The order of kLayout matters: the pieces' table references the files' table, and the ALTER needs
// the pieces' table to exist. The ALTER carries that table's name, so it is issued only together
// with its creation: with 收文附件 alone present, the last two statements are returned.
QStringList ServerScans::layout(const QStringList &present)
{
    QStringList statements;
    for (const auto &[table, sql] : kLayout)
        if (!present.contains(QString::fromUtf8(table)))
            statements << QString::fromUtf8(sql);
    return statements;
}

bool ServerScans::isOwnTable(const QString &name) { return name == kFiles || name == kPieces; }

void ServerScans::fail(const QString &why) { error_ = why; }

// The caller owns the result and must clear it. Null means the statement failed and error_ already
// says why.
PGresult *ServerScans::exec(const QString &sql, const QVariantList &values)
{
    engine_->aboutToSend();
    PGresult *r = engine_->execWith(sql, values, true);
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return r;
    engine_->noteError(r);
    error_ = engine_->lastError();
    PQclear(r);
    return nullptr;
}

bool ServerScans::runDone(const QString &sql, const QVariantList &values)
{
    PGresult *r = exec(sql, values);
    // PQclear accepts null, so a failure needs no branch; afterwards the pointer is only compared,
    // not read.
    PQclear(r);
    return r != nullptr;
}

bool ServerScans::changedTheOne(const QString &sql, const QVariantList &values, const QString &key)
{
    PGresult *r = exec(sql, values);
    // libpq gives the row count as text: "0" when no row has the key. A statement that failed
    // outright keeps the server's reason instead of the message below.
    const bool one = r && QByteArray(PQcmdTuples(r)) == "1";
    if (r && !one)
        fail(QStringLiteral("no file is kept under ") + key);
    PQclear(r);
    return one;
}

// False means nothing was opened, so end must not follow. After true, end must be called on every
// path with the same `own`.
bool ServerScans::begin(bool *own, bool snapshot)
{
    if (!engine_->link()) {
        fail(QStringLiteral("not connected to the server"));
        return false;
    }
    // A caller's transaction is kept whole whatever happens here: the work goes into a
    // savepoint of it.
    if (engine_->beginPart(kSavepoint, own, snapshot))
        return true;
    error_ = engine_->lastError();
    return false;
}

bool ServerScans::end(bool own, bool ok)
{
    const QString why = error_;
    if (engine_->endPart(kSavepoint, own, ok) && ok)
        return true;
    // When the work succeeded but closing failed, the engine knows the reason; when the work
    // itself failed, its first reason is kept. A failed work gives false even if undoing it went
    // well.
    error_ = ok ? engine_->lastError() : why;
    return false;
}

bool ServerScans::put(const QString &key, QIODevice &source, const QString &account)
{
    bool own = false;
    if (!begin(&own))
        return false;
    // The row comes first because each piece refers to its number; size and hash are filled in
    // after the last piece. A path already stored breaks the UNIQUE rule and fails here. An empty
    // source passes with no pieces and size 0.
    bool ok = runDone(QStringLiteral("INSERT INTO 收文附件 (存放路径, 大小, 校验值, 上传人) VALUES (?, 0, '', ?)"), {key, account});
    Sha256 sha;
    qint64 size = 0;
    for (int n = 0; ok && !source.atEnd(); ++n) {
        const QByteArray piece = source.read(kPieceBytes);
        // Nothing read before the end counts as a read error; otherwise the loop would go on
        // storing empty pieces.
        if (piece.isEmpty()) {
            fail(QStringLiteral("the file could not be read: ") + source.errorString());
            ok = false;
            break;
        }
        sha.add(piece);
        size += piece.size();
        ok = runDone(QStringLiteral("INSERT INTO 收文附件块 (附件编号, 块号, 内容) SELECT 编号, ?, ? FROM 收文附件 WHERE 存放路径 = ?"),
                     {n, piece, key});
    }
    ok = ok && runDone(QStringLiteral("UPDATE 收文附件 SET 大小 = ?, 校验值 = ? WHERE 存放路径 = ?"),
                       {size, QString::fromLatin1(sha.hex()), key});
    return end(own, ok);
}

bool ServerScans::move(const QString &from, const QString &to)
{
    bool own = false;
    if (!begin(&own))
        return false;
    // Equal paths must be caught first, or the DELETE would remove the very file being moved. The
    // target goes before the UPDATE since paths are unique; if `from` is not stored, end brings
    // the deleted target back. Pieces hang on the number, not the path, so they need no change.
    const bool ok = from == to || (runDone(QStringLiteral("DELETE FROM 收文附件 WHERE 存放路径 = ?"), {to}) &&
                                   changedTheOne(QStringLiteral("UPDATE 收文附件 SET 存放路径 = ? WHERE 存放路径 = ?"),
                                                 {to, from}, from));
    return end(own, ok);
}

bool ServerScans::copy(const QString &from, const QString &to, const QString &account)
{
    bool own = false;
    if (!begin(&own))
        return false;
    // The new row gets its own number, so the server duplicates the pieces under it (f is the old
    // file, t the new). Unlike move, an existing file at `to` makes this fail.
    const bool ok = changedTheOne(QStringLiteral("INSERT INTO 收文附件 (存放路径, 大小, 校验值, 上传人) SELECT ?, 大小, 校验值, ? "
                                                 "FROM 收文附件 WHERE 存放路径 = ?"),
                                  {to, account, from}, from) &&
                    runDone(QStringLiteral("INSERT INTO 收文附件块 (附件编号, 块号, 内容) SELECT t.编号, p.块号, p.内容 "
                                           "FROM 收文附件块 p JOIN 收文附件 f ON f.编号 = p.附件编号 "
                                           "JOIN 收文附件 t ON t.存放路径 = ? WHERE f.存放路径 = ?"),
                            {to, from});
    return end(own, ok);
}

bool ServerScans::remove(const QString &key)
{
    bool own = false;
    // Removing a path that is not stored succeeds. The pieces go with their row by ON DELETE
    // CASCADE.
    return begin(&own) && end(own, runDone(QStringLiteral("DELETE FROM 收文附件 WHERE 存放路径 = ?"), {key}));
}

ScanStore::Found ServerScans::findIn(const QString &key, StoredScan *scan)
{
    PGresult *r = exec(QStringLiteral("SELECT 大小, 校验值 FROM 收文附件 WHERE 存放路径 = ?"), {key});
    if (!r)
        return Found::Failed;
    const bool found = PQntuples(r) == 1;
    if (found && scan) {
        // In binary form a bigint arrives as eight bytes, most significant first.
        scan->size = qFromBigEndian<qint64>(PQgetvalue(r, 0, 0));
        scan->sha256 = QByteArray(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1));
    }
    PQclear(r);
    return found ? Found::Yes : Found::No;
}

ScanStore::Found ServerScans::find(const QString &key, StoredScan *scan)
{
    // A connection found gone is tried again by the engine's next statement; a sound
    // one is asked at once, in one round trip.
    const bool gone = engine_->link() && PQstatus(engine_->link()) != CONNECTION_OK;
    if (!engine_->link() || (gone && !engine_->run(QStringLiteral("SELECT 1")))) {
        error_ = engine_->lastError();
        return Found::Failed;
    }
    return findIn(key, scan);
}

// The bytes handed to `piece` borrow the result's memory, which is cleared right after the call,
// so the receiver must copy what it wants to keep. Returning false stops the reading.
ScanStore::Found ServerScans::read(const QString &key, StoredScan *scan,
                                   const std::function<bool(const QByteArray &)> &piece)
{
    bool own = false;
    // The row and its pieces from one state of the register, while another workstation
    // may replace the file.
    if (!begin(&own, true))
        return Found::Failed;
    StoredScan kept;
    const Found found = findIn(key, &kept);
    if (found != Found::Yes) {
        // A missing file is no error, so the transaction closes normally; a failed lookup is
        // undone.
        end(own, found == Found::No);
        return found;
    }
    if (scan)
        *scan = kept;
    PGconn *conn = engine_->link();
    const QByteArray path = key.toUtf8();
    const char *values[] = {path.constData()};
    const int lengths[] = {int(path.size())};
    const int formats[] = {0};
    engine_->aboutToSend();
    // One row at a time: the client library holds a single piece, never the whole file.
    bool ok = PQsendQueryParams(conn,
                                "SELECT 块号, 内容 FROM 收文附件块 WHERE 附件编号 = (SELECT 编号 FROM 收文附件 WHERE "
                                "存放路径 = $1) ORDER BY 块号",
                                1, nullptr, values, lengths, formats, 1) &&
              PQsetSingleRowMode(conn);
    if (!ok) {
        engine_->noteError(nullptr);
        error_ = engine_->lastError();
    }
    bool stopped = false;
    qint32 expected = 0;
    // Every result is taken, up to the end, before the connection serves anything else.
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_SINGLE_TUPLE && ok && !stopped) {
            const qint32 n = qFromBigEndian<qint32>(PQgetvalue(r, 0, 0));
            // Pieces must run 0, 1, 2 and so on: after piece 0, a row numbered 2 meets expected 1
            // and ends the read.
            if (n != expected++) {
                fail(QStringLiteral("a piece of the file is missing on the server"));
                ok = false;
            } else if (!piece(QByteArray::fromRawData(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1)))) {
                ok = false;
            }
            if (!ok) {
                // The rest is not wanted: the server is asked to stop sending it.
                stopped = true;
                if (PGcancel *cancel = PQgetCancel(conn)) {
                    char why[256];
                    PQcancel(cancel, why, sizeof why);
                    PQfreeCancel(cancel);
                }
            }
        } else if (s != PGRES_SINGLE_TUPLE && s != PGRES_TUPLES_OK && ok) {
            // Reached only while ok holds, so the error that ends a cancelled query does not
            // replace the first reason.
            engine_->noteError(r);
            error_ = engine_->lastError();
            ok = false;
        }
        PQclear(r);
    }
    return end(own, ok) ? Found::Yes : Found::Failed;
}

} // namespace records
