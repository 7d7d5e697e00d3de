#pragma once
// Work on the whole register that other connections must not wait long for (the layout
// a register of an earlier version lacks, the file's order keys): one transaction
// under a lock taken briefly, kept whole or undone, and the register used as it is
// when the lock cannot be had now.
#include <QStringList>

#include <functional>

namespace records {

class Engine;

// How an engine takes its part.
struct ShortLock {
    // Opens the transaction; false when the register cannot take the work now
    // (another writer at work, read-only, damaged).
    std::function<bool()> begin;
    // Takes the lock inside it, waiting only a moment; empty when begin() took it.
    std::function<bool()> lockBriefly;
    // Called once the work is over, however it ended; may be empty.
    std::function<void()> ended;
};

// Runs `work` in one transaction opened and locked by `lock`: committed when `work`
// succeeds, else rolled back. True when it was committed.
bool inShortLockedTransaction(Engine &engine, const ShortLock &lock, const std::function<bool()> &work);

// Makes what a register lacks, all of it in one short-locked transaction: nothing when
// `missing` (what the caller found lacking) is empty; under the lock what is lacking is
// read again (`missingUnderLock`), so what another connection made meanwhile is not
// made twice. A register that cannot take it now goes on without it, and the next
// connection tries again. True when it was made.
bool addMissingLayout(Engine &engine, const ShortLock &lock, const QStringList &missing,
                      const std::function<QStringList()> &missingUnderLock);

} // namespace records
