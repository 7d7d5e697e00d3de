#pragma once
// The first page of an Access (Jet 3 or Jet 4) database file: how the file is
// recognised by its content, and what its header says about the database password and
// the encoding of its pages. Only records/ uses this.
#include <QByteArray>
#include <QString>
#include <optional>

namespace JetHeader {

enum class Version { Jet3, Jet4 };

struct Info {
    Version version = Version::Jet4;
    int pageSize = 4096;
    // Not zero when Access encoded (encrypted) every page after the first with it.
    quint32 databaseKey = 0;
    // The database password the header carries; empty when the file has none.
    QString password;
};

// The header's fixed obfuscation: the bytes from 0x18 on are RC4-masked with a key
// known to every reader. The same call masks and unmasks.
constexpr int kMaskedFrom = 0x18;
int maskedLength(Version v);
void rc4(QByteArray &bytes, const QByteArray &key, int from, int length);
QByteArray headerKey();

// Offsets inside the first page, after unmasking.
constexpr int kDatabaseKeyAt = 0x3e;
constexpr int kPasswordAt = 0x42;
constexpr int kCreationDateAt = 0x72; // Jet 4: a date whose whole days mask the password
int passwordLength(Version v);

// True when `firstBytes` (the start of a file) is an Access database of Jet 3 or 4.
bool isJet(const QByteArray &firstBytes);
// Reads the header of the file at `path`; nothing when it is no Jet 3/4 file or its
// first page is incomplete.
std::optional<Info> read(const QString &path);
// The header of a first page already in memory.
std::optional<Info> parse(QByteArray firstPage);

// The Jet 4 password mask: the creation date's whole days, as four bytes.
QByteArray passwordMask(double creationDate);

} // namespace JetHeader
