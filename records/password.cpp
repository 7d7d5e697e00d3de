/*
 * Hashes and checks account passwords with libsodium, which ready() initializes once. The hash
 * string carries its own salt and cost settings, so matches() needs only that string and the
 * password.
 */
#include "records/password.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
bool ready()
{
    // sodium_init() gives 1 when the library was already initialized, so only a negative result is
    // a failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString make(const QString &password)
{
    // A null string tells the caller that no hash was made; it must not be stored.
    if (!ready())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool matches(const QString &stored, const QString &password)
{
    if (!ready() || !stored.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace PasswordHash

namespace PasswordHash {
bool isHash(const QString &stored) { return stored.startsWith(QLatin1String("$argon2")); }
} // namespace PasswordHash
