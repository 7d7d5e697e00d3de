/*
 * Turns values into bytes on the child's side and back into values on the parent's. Out gathers
 * bytes in memory and hands them to its stream in flush(); In pulls the bytes it needs from the
 * running child. Nothing marks where a value begins, so both sides must keep to the same sequence,
 * and once In has returned false the rest of the stream cannot be made sense of.
 */
#include "records/isolation/wire.h"

namespace Wire {

namespace {

enum Kind : quint8 { Null = 0, Whole = 1, Real = 2, Text = 3, Bytes = 4 };

} // namespace

void Out::text(const QString &s)
{
    // The length counts UTF-16 units, not bytes: "ab" sends 2 and then 4 bytes.
    number(s.size());
    bytes_.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

void Out::bytes(const QByteArray &b)
{
    number(b.size());
    bytes_.append(b);
}

void Out::value(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        byte(Null);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        byte(Whole);
        number(v.toLongLong());
        break;
    case QMetaType::Double: {
        byte(Real);
        const double d = v.toDouble();
        bytes_.append(reinterpret_cast<const char *>(&d), sizeof d);
        break;
    }
    case QMetaType::QByteArray:
        byte(Bytes);
        bytes(v.toByteArray());
        break;
    // Types without a case of their own travel as their text: a bool arrives as the string "true"
    // or "false".
    default:
        byte(Text);
        text(v.toString());
    }
}

bool Out::flush()
{
    const bool ok = bytes_.isEmpty() || (std::fwrite(bytes_.constData(), 1, size_t(bytes_.size()), to_) == size_t(bytes_.size()) &&
                                         std::fflush(to_) == 0);
    bytes_.clear();
    return ok;
}

bool In::text(QString *s)
{
    qint64 n = 0;
    // Half the limit, because a unit takes two bytes: at most 536870912 units.
    if (!number(&n) || n < 0 || n > kLargestValue / 2)
        return false;
    s->resize(n);
    return child_.read(s->data(), n * 2);
}

bool In::bytes(QByteArray *b)
{
    qint64 n = 0;
    if (!number(&n) || n < 0 || n > kLargestValue)
        return false;
    b->resize(n);
    return child_.read(b->data(), n);
}

bool In::value(QVariant *v)
{
    quint8 kind = 0;
    if (!byte(&kind))
        return false;
    switch (kind) {
    case Null:
        *v = QVariant();
        return true;
    case Whole: {
        qint64 n = 0;
        if (!number(&n))
            return false;
        *v = QVariant::fromValue<qint64>(n);
        return true;
    }
    case Real: {
        double d = 0;
        if (!child_.read(&d, sizeof d))
            return false;
        *v = d;
        return true;
    }
    case Text: {
        QString s;
        if (!text(&s))
            return false;
        *v = s.isNull() ? QStringLiteral("") : s;
        return true;
    }
    case Bytes: {
        QByteArray b;
        if (!bytes(&b))
            return false;
        *v = b;
        return true;
    }
    }
    // An unknown kind gives no length to skip by, so reading cannot go on.
    return false;
}

} // namespace Wire
