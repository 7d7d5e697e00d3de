#pragma once
// A whole-number edit box: only "-" and the digits can be typed, and when the box loses
// the focus its text becomes the whole number it stands for, clamped to the signed
// 32-bit range, with 0 shown as an empty box.
#include <QLineEdit>

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);

    // The number a text stands for: an optional leading "-" and the digits that follow
    // it; anything after them is ignored. Clamped to the signed 32-bit range; 0 when
    // there are no digits.
    static qint32 valueOf(const QString &text);
    // How the box shows `text` once it has lost the focus: the decimal number, empty
    // for 0.
    static QString normalised(const QString &text);

    qint32 value() const { return valueOf(text()); }

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
