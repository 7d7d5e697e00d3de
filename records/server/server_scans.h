#pragma once
// The attached files of a register on a server, kept in two tables of the engine's own
// beside the register's: one row per file (its stored path, size, SHA-256, uploader and
// time) and its bytes in pieces of 1 MB. No window, copy or import lists them as
// tables of the register.
#include "records/scan_store.h"

#include <QStringList>
#include <QVariantList>

typedef struct pg_result PGresult;

namespace records {

class PgEngine;

class ServerScans : public ScanStore {
public:
    explicit ServerScans(PgEngine *engine) : engine_(engine) {}

    bool put(const QString &key, QIODevice &source, const QString &account) override;
    bool move(const QString &from, const QString &to) override;
    bool copy(const QString &from, const QString &to, const QString &account) override;
    bool remove(const QString &key) override;
    Found find(const QString &key, StoredScan *scan) override;
    Found read(const QString &key, StoredScan *scan, const std::function<bool(const QByteArray &)> &piece) override;
    QString lastError() const override { return error_; }

    // The statements that lay the two tables out; `present` the tables the database
    // holds, so that a register laid out before them gets what it lacks.
    static QStringList layout(const QStringList &present = {});
    // True for the tables above, which are the engine's and not the register's.
    static bool isOwnTable(const QString &name);

    static constexpr int kPieceBytes = 1 << 20;

private:
    // Runs `sql` with `values` bound as the engine binds them, its result in binary form;
    // null after a failure, which is noted.
    PGresult *exec(const QString &sql, const QVariantList &values);
    bool runDone(const QString &sql, const QVariantList &values);
    // Runs a statement that acts on the file kept under `key`; false (and why) unless
    // it changed exactly one row.
    bool changedTheOne(const QString &sql, const QVariantList &values, const QString &key);
    // Opens a transaction unless the caller has one open (PgEngine::beginPart); `own`
    // says which. `snapshot` for one that only reads.
    bool begin(bool *own, bool snapshot = false);
    bool end(bool own, bool ok);
    Found findIn(const QString &key, StoredScan *scan);
    void fail(const QString &why);

    PgEngine *engine_;
    QString error_;
};

} // namespace records
