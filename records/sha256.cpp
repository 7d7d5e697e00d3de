/*
 * Feeds data piece by piece into one OpenSSL digest context and returns the hash as hex. The
 * context lives in State, which keeps OpenSSL out of the header; hex finalises it, so it comes
 * last.
 */
#include "records/sha256.h"

#include <QFile>

#include <openssl/evp.h>

struct Sha256::State {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) { EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr); }

// Defined here, where State is complete, as unique_ptr needs to delete it.
Sha256::~Sha256() = default;

void Sha256::add(const char *data, qint64 size) { EVP_DigestUpdate(state_->context, data, size_t(size)); }

bool Sha256::addAll(QIODevice &device)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        // Zero bytes count as success only at the device's end.
        if (n == 0)
            return device.atEnd();
        add(buffer.constData(), n);
    }
}

QByteArray Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(state_->context, digest, &size);
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}

QByteArray Sha256::ofFile(const QString &path)
{
    QFile f(path);
    Sha256 sha;
    if (!f.open(QIODevice::ReadOnly) || !sha.addAll(f))
        return {};
    return sha.hex();
}
