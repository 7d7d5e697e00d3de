#pragma once
// Account passwords are kept only as Argon2id hashes.
#include <QString>

namespace PasswordHash {

QString make(const QString &password);
// True when `password` is the one `stored` was made from. A stored value that is no
// hash matches nothing.
bool matches(const QString &stored, const QString &password);

} // namespace PasswordHash

namespace PasswordHash {
// True when `stored` is a hash made by make() (and not a password kept in the clear).
bool isHash(const QString &stored);
} // namespace PasswordHash
