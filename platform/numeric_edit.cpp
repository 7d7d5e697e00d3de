#include "platform/numeric_edit.h"

#include <QRegularExpressionValidator>

#include <limits>

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent)
{
    // Typed and pasted input: nothing but "-" and 0 to 9.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), this));
}

qint32 NumericEdit::valueOf(const QString &text)
{
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    constexpr qint64 kMin = std::numeric_limits<qint32>::min();
    int i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    qint64 magnitude = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        magnitude = magnitude * 10 + (text.at(i).unicode() - '0');
        if (magnitude > kMax + 1) // far enough out: the result is clamped either way
            magnitude = kMax + 1;
    }
    const qint64 v = negative ? -magnitude : magnitude;
    return static_cast<qint32>(v > kMax ? kMax : (v < kMin ? kMin : v));
}

QString NumericEdit::normalised(const QString &text)
{
    const qint32 v = valueOf(text);
    return v == 0 ? QString() : QString::number(v);
}

void NumericEdit::focusOutEvent(QFocusEvent *event)
{
    const QString shown = normalised(text());
    if (shown != text())
        setText(shown);
    QLineEdit::focusOutEvent(event);
}
