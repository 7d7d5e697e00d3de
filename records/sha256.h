#pragma once
// SHA-256 of a stream of pieces, as kept beside every attached file a register keeps
// with its rows. Through OpenSSL, whose code uses the processor's own SHA instructions:
// a 200 MB scan is hashed in a tenth of a second, not the better part of one.
#include <QByteArray>

#include <memory>

class QIODevice;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 size);
    void add(const QByteArray &piece) { add(piece.constData(), piece.size()); }
    // Reads `device` to its end; false when it could not be read.
    bool addAll(QIODevice &device);
    // The digest in lower-case hex; the hash takes no more data after it.
    QByteArray hex();

    // The hex digest of the file at `path`; empty when it cannot be read.
    static QByteArray ofFile(const QString &path);

private:
    struct State;
    std::unique_ptr<State> state_;
};
