#pragma once
// The bytes of attached files kept in the register itself, beside its rows: a register
// on a server, which several workstations share without sharing a disk. Each file is
// kept under its stored path (存放路径) with its size, its SHA-256 and who uploaded it
// when, in pieces, so that neither side ever holds a whole file in memory.
#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace records {

struct StoredScan {
    qint64 size = 0;
    QByteArray sha256; // lower-case hex, as kept beside the bytes
};

class ScanStore {
public:
    virtual ~ScanStore() = default;

    enum class Found { Yes, No, Failed };

    // Reads `source` to its end into the register under `key`, which must not be taken
    // yet, noting `account` as the uploader. Inside the caller's transaction when one is
    // open, else in one of its own: either way the file is stored whole or not at all.
    virtual bool put(const QString &key, QIODevice &source, const QString &account) = 0;
    // Gives the file kept under `from` the key `to`, replacing what `to` held; in one
    // transaction (the caller's, when one is open).
    virtual bool move(const QString &from, const QString &to) = 0;
    // Keeps the file kept under `from` under `to` as well (which must not be taken), on
    // the register's side alone: no byte travels.
    virtual bool copy(const QString &from, const QString &to, const QString &account) = 0;
    // Takes away the file kept under `key`, if any.
    virtual bool remove(const QString &key) = 0;
    // What is kept under `key`.
    virtual Found find(const QString &key, StoredScan *scan) = 0;
    // Hands the bytes kept under `key` to `piece`, in order, from one consistent state
    // of the register; `scan` gets what was kept beside them in that same state. A
    // piece handler that returns false stops the reading (Failed).
    virtual Found read(const QString &key, StoredScan *scan, const std::function<bool(const QByteArray &)> &piece) = 0;
    // The engine's words for the last failure; never a password.
    virtual QString lastError() const = 0;
};

} // namespace records
