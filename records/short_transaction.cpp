/*
 * Runs work in a transaction that commits only if every step succeeds, and uses it to add missing
 * layout statements.
 */
#include "records/short_transaction.h"

#include "records/engine.h"

namespace records {

bool inShortLockedTransaction(Engine &engine, const ShortLock &lock, const std::function<bool()> &work)
{
    bool ok = lock.begin();
    if (ok) {
        ok = (!lock.lockBriefly || lock.lockBriefly()) && work() && engine.commit();
        if (!ok)
            engine.rollback();
    }
    // Called on every outcome, even when begin failed.
    if (lock.ended)
        lock.ended();
    return ok;
}

bool addMissingLayout(Engine &engine, const ShortLock &lock, const QStringList &missing,
                      const std::function<QStringList()> &missingUnderLock)
{
    if (missing.isEmpty())
        return false;
    return inShortLockedTransaction(engine, lock, [&] {
        // Asked again under the lock, since another connection may have added some meanwhile.
        for (const QString &sql : missingUnderLock())
            if (!engine.run(sql))
                return false;
        return true;
    });
}

} // namespace records
