#include "platform/numeric_edit.h"

#include <QValidator>

#include <limits>

namespace {

bool isMinus(QChar c) { return c == QLatin1Char('-') || c == QChar(0xFF0D); } // "-" or full-width "－"

// A decimal digit of any script the keyboard or input method gives: 0 to 9,
// full-width ０ to ９ ...
int digitOf(QChar c) { return c.category() == QChar::Number_DecimalDigit ? c.digitValue() : -1; }

// Typed and pasted input: an optional minus and decimal digits, nothing else.
class WholeNumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        for (int i = 0; i < input.size(); ++i)
            if (!(i == 0 && isMinus(input[i])) && digitOf(input[i]) < 0)
                return Invalid;
        return Acceptable;
    }
};

} // namespace

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent) { setValidator(new WholeNumberValidator(this)); }

bool NumericEdit::parse(const QString &text, qint32 *value)
{
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    const bool negative = !text.isEmpty() && isMinus(text[0]);
    qint64 magnitude = 0;
    for (int i = negative ? 1 : 0; i < text.size(); ++i) {
        const int d = digitOf(text[i]);
        if (d < 0)
            return false;
        magnitude = magnitude * 10 + d;
        if (magnitude > kMax + 1)
            return false;
    }
    const qint64 v = negative ? -magnitude : magnitude;
    if (v > kMax)
        return false;
    if (value)
        *value = static_cast<qint32>(v);
    return true;
}

qint32 NumericEdit::valueOf(const QString &text)
{
    qint32 v = 0;
    return parse(text, &v) ? v : 0;
}

QString NumericEdit::normalised(const QString &text)
{
    qint32 v = 0;
    if (!parse(text, &v))
        return text; // left as typed: the save says what is wrong with it
    return v == 0 ? QString() : QString::number(v);
}

void NumericEdit::focusOutEvent(QFocusEvent *event)
{
    const QString shown = normalised(text());
    if (shown != text())
        setText(shown);
    QLineEdit::focusOutEvent(event);
}
