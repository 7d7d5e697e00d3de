/*
 * Recognises an Access file by its first bytes and takes the page size, database key and password
 * out of its first page. read() loads the page and hands it to parse(), which checks the signature
 * and size, unmasks the header with rc4() and only then reads the fields inside the masked range.
 * A Jet 4 password carries a second mask, made from the creation date in the same header.
 */
#include "records/copy/jet_header.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace JetHeader {

namespace {

// The length is given because the signature holds zero bytes, at which a plain C string would end.
// Its 20 bytes end just where the version field begins (0x14).
const QByteArray kMagic("\x00\x01\x00\x00Standard Jet DB\x00", 20);
constexpr int kVersionAt = 0x14;

// A Jet 3 password's bytes up to the first zero, one character each: it is compared
// with the settings' password, which is ASCII in practice, and any other byte stays a
// mismatch.
QString jet3Password(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(bytes.left(end < 0 ? bytes.size() : end));
}

// UCS-2 text of a Jet 4 password, up to its first zero character.
QString jet4Password(const QByteArray &bytes)
{
    QString out;
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = qFromLittleEndian<quint16>(bytes.constData() + i);
        if (c == 0)
            break;
        out += QChar(c);
    }
    return out;
}

} // namespace

int maskedLength(Version v) { return v == Version::Jet3 ? 126 : 128; }
int passwordLength(Version v) { return v == Version::Jet3 ? 20 : 40; }

QByteArray headerKey() { return QByteArray("\xc7\xda\x39\x6b", 4); }

// The key must not be empty, and from + length must lie inside `bytes`. The key stream starts
// afresh on each call, so a range has to be unmasked in one call, not in pieces.
void rc4(QByteArray &bytes, const QByteArray &key, int from, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    char *p = bytes.data() + from;
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        p[n] = static_cast<char>(p[n] ^ s[(s[i] + s[j]) & 0xff]);
    }
}

QByteArray passwordMask(double creationDate)
{
    QByteArray mask(4, '\0');
    // The bound keeps the cast inside 32 bits; a date outside it, or one that is no number, counts
    // as day 0, whose mask changes nothing. A date of 36526.75 gives 36526, stored as the bytes ae
    // 8e 00 00.
    const double days = std::isfinite(creationDate) && std::fabs(creationDate) < 2e9 ? creationDate : 0;
    qToLittleEndian<qint32>(static_cast<qint32>(days), mask.data());
    return mask;
}

bool isJet(const QByteArray &firstBytes)
{
    if (!firstBytes.startsWith(kMagic) || firstBytes.size() < kVersionAt + 4)
        return false;
    const quint32 version = qFromLittleEndian<quint32>(firstBytes.constData() + kVersionAt);
    return version == 0 || version == 1;
}

std::optional<Info> parse(QByteArray page)
{
    if (!isJet(page))
        return std::nullopt;
    Info info;
    // The version byte lies before kMaskedFrom, so it can be read while the page is still masked,
    // and it decides how many bytes to unmask.
    info.version = page[kVersionAt] == 0 ? Version::Jet3 : Version::Jet4;
    info.pageSize = info.version == Version::Jet3 ? 2048 : 4096;
    if (page.size() < info.pageSize)
        return std::nullopt;
    rc4(page, headerKey(), kMaskedFrom, maskedLength(info.version));
    info.databaseKey = qFromLittleEndian<quint32>(page.constData() + kDatabaseKeyAt);
    QByteArray password = page.mid(kPasswordAt, passwordLength(info.version));
    if (info.version == Version::Jet4) {
        double created = 0;
        std::memcpy(&created, page.constData() + kCreationDateAt, sizeof created);
        const QByteArray mask = passwordMask(qFromLittleEndian(created));
        for (int i = 0; i < password.size(); ++i)
            password[i] = static_cast<char>(password[i] ^ mask[i % 4]);
        info.password = jet4Password(password);
    } else {
        info.password = jet3Password(password);
    }
    return info;
}

std::optional<Info> read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(f.read(4096));
}

} // namespace JetHeader
