/*
 * Hashes each log row together with the hash before it, and replays the rows in order to find the
 * first one that fails.
 */
#include "records/audit_chain.h"

#include "records/sha256.h"

namespace AuditChain {

namespace {

// The length counts UTF-8 bytes: "ab" goes in as "2:ab;", an empty text as "0:;" and a null as
// "-:;".
void addField(Sha256 &hash, const QByteArray &bytes, bool null)
{
    const QByteArray length = null ? QByteArrayLiteral("-") : QByteArray::number(bytes.size());
    hash.add(length + ':');
    hash.add(bytes);
    hash.add(QByteArrayLiteral(";"));
}

} // namespace

const QByteArray &firstLink()
{
    static const QByteArray zeros(64, '0');
    return zeros;
}

QByteArray hashOf(qint64 number, const QStringList &values, const QByteArray &previous)
{
    Sha256 hash;
    addField(hash, QByteArray::number(number), false);
    for (const QString &v : values)
        addField(hash, v.toUtf8(), v.isNull());
    addField(hash, previous, false);
    return hash.hex();
}

bool Check::add(const Row &row)
{
    if (break_ != Break::None)
        return false;
    ++rows_;
    // The link is tested first, so a row failing both tests counts as Unlinked; gaps in the
    // numbers pass.
    if (row.previous != last_)
        break_ = Break::Unlinked;
    else if (row.hash != hashOf(row.number, row.values, row.previous))
        break_ = Break::Changed;
    if (break_ != Break::None) {
        broken_ = row.number;
        return false;
    }
    last_ = row.hash;
    return true;
}

} // namespace AuditChain
