// The whole-number edit box: what can be typed and what the text becomes when the box
// loses the focus.
#include "platform/numeric_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QtTest>

class FormFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void typedInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "0123" << "0123";
        QTest::newRow("letters refused") << "1a2b" << "12";
        QTest::newRow("minus kept") << "-5" << "-5";
        QTest::newRow("other signs refused") << "+3.5e2" << "352";
        QTest::newRow("wide digits are digits") << "１２" << "１２";
        QTest::newRow("wide minus") << "－３" << "－３";
    }
    void typedInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        NumericEdit edit;
        // One key event per character, as a keyboard or an input method delivers it.
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
        }
        QCOMPARE(edit.text(), shown);
    }

    void focusOutRewrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("whole"); // a whole number of the 32-bit range
        QTest::newRow("plain") << "42" << "42" << 42 << true;
        QTest::newRow("leading zeros") << "007" << "7" << 7 << true;
        QTest::newRow("zero is empty") << "0" << "" << 0 << true;
        QTest::newRow("minus zero is empty") << "-0" << "" << 0 << true;
        QTest::newRow("minus alone") << "-" << "" << 0 << true;
        QTest::newRow("empty") << "" << "" << 0 << true;
        QTest::newRow("negative") << "-15" << "-15" << -15 << true;
        QTest::newRow("greatest") << "2147483647" << "2147483647" << 2147483647 << true;
        QTest::newRow("least") << "-2147483648" << "-2147483648" << int(-2147483647 - 1) << true;
        QTest::newRow("full-width digits") << "２３" << "23" << 23 << true;
        QTest::newRow("full-width minus") << "－２３" << "-23" << -23 << true;
        // Not cut or clamped: left as typed, for the save to refuse.
        QTest::newRow("above is kept") << "2147483648" << "2147483648" << 0 << false;
        QTest::newRow("far above") << "99999999999" << "99999999999" << 0 << false;
        QTest::newRow("below is kept") << "-2147483649" << "-2147483649" << 0 << false;
        QTest::newRow("exponent") << "1e3" << "1e3" << 0 << false;
        QTest::newRow("minus inside") << "12-3" << "12-3" << 0 << false;
        QTest::newRow("double minus") << "--5" << "--5" << 0 << false;
    }
    void focusOutRewrites()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, value);
        QFETCH(bool, whole);
        NumericEdit edit;
        edit.setText(text);
        QCOMPARE(edit.value(), value);
        QCOMPARE(edit.holdsWholeNumber(), whole);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), shown);
    }
};

QTEST_MAIN(FormFieldsTest)
#include "tst_form_fields.moc"
