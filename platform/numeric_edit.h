#pragma once
// A whole-number edit box: only a minus and decimal digits (full-width ones too) can be
// typed. When the box loses the focus a whole number is shown in plain digits, with 0
// as an empty box; a text that is no whole number of the signed 32-bit range stays as
// typed, and the window refuses to save it with a message rather than store another
// number in its place.
#include <QLineEdit>

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);

    // Reads a whole number: an optional minus ("-" or "－") and decimal digits (０ to ９
    // count as 0 to 9). Empty text and a minus alone read as 0. False for anything else
    // ("1e3", "12-3", "1.5") and for numbers outside the signed 32-bit range.
    static bool parse(const QString &text, qint32 *value = nullptr);
    // The number a text stands for; 0 when parse() refuses it.
    static qint32 valueOf(const QString &text);
    // How the box shows `text` once it has lost the focus: the decimal number, empty
    // for 0; a text parse() refuses is left as it is.
    static QString normalised(const QString &text);

    qint32 value() const { return valueOf(text()); }
    bool holdsWholeNumber() const { return parse(text()); }

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
