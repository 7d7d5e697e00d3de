// The document form's fields: the whole-number edit box (what can be typed and what the
// text becomes when the box loses the focus), and both document windows against the
// field table: every field named for screen readers, reached by Tab in the table's
// order, and stored and read back in its own column.
#include "form_support.h"

#include "platform/numeric_edit.h"
#include "register/document_fields.h"
#include "register/edit_window.h"
#include "register/register_window.h"
#include "session/main_list.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DocumentFields::Window)

namespace {

using DocumentFields::Field;
using DocumentFields::Kind;
using DocumentFields::Window;

const QString kDocument = QStringLiteral("202600007");

QList<const Field *> fieldsOf(Window window)
{
    QList<const Field *> shown;
    for (const Field &f : DocumentFields::all())
        if (f.shownIn(window))
            shown << &f;
    return shown;
}

QWidget *entryIn(QWidget &window, const Field &field)
{
    return window.findChild<QWidget *>(QString::fromUtf8(field.control));
}

// A value for each stored field that no other field holds, and the text the field shows
// for it once read back.
QString typedValue(const Field &field, int index)
{
    switch (field.kind) {
    case Kind::Date:
        return QStringLiteral("2025年%1月%2日").arg(index % 12 + 1).arg(index + 1);
    case Kind::Count:
        return QString::number(100 + index);
    case Kind::Choice:
        return field.items.value(index % field.items.size());
    case Kind::LongText:
        return QString::fromUtf8(field.control) + QStringLiteral("\n第二行");
    case Kind::Text:
    case Kind::Unit:
        return QString::fromUtf8(field.control) + QStringLiteral("的值");
    }
    return QString();
}

QString shownText(QWidget *entry)
{
    if (auto *e = qobject_cast<QLineEdit *>(entry))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(entry))
        return c->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(entry))
        return t->toPlainText();
    return QString();
}

void typeValue(QWidget *entry, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(entry))
        typeInto(e, text);
    else if (auto *c = qobject_cast<QComboBox *>(entry))
        c->setEditText(text);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(entry))
        typeInto(t, text);
}

std::unique_ptr<QDialog> openWindow(Window window)
{
    if (window == Window::Register)
        return std::make_unique<RegisterWindow>();
    return std::make_unique<EditWindow>(kDocument);
}

} // namespace

class FormFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FakeServices> services_;

    void openRegister()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<FakeServices>();
        services_->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 20, 0));
        resetSession();
        session().UserName = QStringLiteral("王明");
        MainList::setRefresher([] {});
        addDocuments({kDocument});
    }

private slots:
    void cleanup()
    {
        MainList::setRefresher(nullptr);
        services_.reset();
        folder_.reset();
    }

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

    void windows_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("register window") << Window::Register;
        QTest::newRow("edit window") << Window::Edit;
    }

    // A screen reader names each field by its caption (the group box's title for a field
    // without one), and Tab reaches the fields in the order of the table.
    void fieldsNamedAndInTabOrder_data() { windows_data(); }
    void fieldsNamedAndInTabOrder()
    {
        QFETCH(Window, window);
        openRegister();
        const auto w = openWindow(window);
        const QList<const Field *> fields = fieldsOf(window);
        QVERIFY(!fields.isEmpty());
        for (const Field *f : fields) {
            QWidget *entry = entryIn(*w, *f);
            QVERIFY2(entry, f->control);
            const QString expected = f->caption ? QString::fromUtf8(f->caption)
                                                : QString::fromUtf8(f->control).section(QLatin1Char('_'), 1);
            QCOMPARE(entry->accessibleName(), expected);
        }

        QList<const Field *> reached;
        QWidget *first = entryIn(*w, *fields.first());
        QWidget *at = first;
        do {
            for (const Field *f : fields)
                if (entryIn(*w, *f) == at)
                    reached << f;
            at = at->nextInFocusChain();
        } while (at != first);
        QCOMPARE(reached, fields);
    }

    // What is typed into every stored field of a window lands in the field's own column:
    // the edit window, opened on the document afterwards, shows it back.
    void everyFieldStoredAndReadBack_data() { windows_data(); }
    void everyFieldStoredAndReadBack()
    {
        QFETCH(Window, window);
        openRegister();
        QHash<const Field *, QString> typed;
        QString number = kDocument;
        {
            const auto w = openWindow(window);
            int index = 0;
            for (const Field *f : fieldsOf(window)) {
                if (f->use != DocumentFields::Use::Stored)
                    continue;
                typed.insert(f, typedValue(*f, index++));
                typeValue(entryIn(*w, *f), typed.value(f));
            }
            QVERIFY(typed.size() >= 13);
            w->findChild<QPushButton *>(QStringLiteral("按钮_保存"))->click();
            QCOMPARE(services_->messages.size(), 0);
            number = w->findChild<QLineEdit *>(QStringLiteral("编辑框_登记号"))->text();
        }
        QVERIFY(storedDocument(number).found);
        EditWindow back(number);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(shownText(entryIn(back, *it.key())), it.value());
    }
};

QTEST_MAIN(FormFieldsTest)
#include "tst_form_fields.moc"
