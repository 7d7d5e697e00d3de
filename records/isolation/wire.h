#pragma once
// What a reader child writes and its parent reads: values in a plain binary form (a
// kind byte, then little-endian numbers, UTF-16 text or bytes with their length).
// The parent trusts none of it: every length is checked against a limit before
// anything is allocated for it.
#include "records/isolation/child_process.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdio>

namespace Wire {

// The largest text or byte value a child may send (a memo or OLE value of an Access
// file holds at most 1 GB; a workbook's cell far less).
constexpr qint64 kLargestValue = qint64(1) << 30;

// The child's side: values gathered and written to its standard output in large pieces.
class Out {
public:
    explicit Out(std::FILE *to = stdout) : to_(to) {}
    ~Out() { flush(); }
    void byte(quint8 b) { bytes_.append(char(b)); }
    void number(qint64 v) { bytes_.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const QString &s);
    void bytes(const QByteArray &b);
    void value(const QVariant &v);
    bool flush();
    // Writes when enough has gathered.
    bool flushIfFull() { return bytes_.size() < (1 << 16) || flush(); }

private:
    std::FILE *to_;
    QByteArray bytes_;
};

// The parent's side, over a running child.
class In {
public:
    explicit In(Isolation::ChildProcess &child) : child_(child) {}
    bool byte(quint8 *b) { return child_.read(b, 1); }
    bool number(qint64 *v) { return child_.read(v, sizeof *v); }
    bool text(QString *s);
    bool bytes(QByteArray *b);
    bool value(QVariant *v);

private:
    Isolation::ChildProcess &child_;
};

} // namespace Wire
