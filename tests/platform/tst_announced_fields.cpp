// What a screen reader announces of the fields of the main window's search panel, the
// overdue list and 收文统计, read from the windows' accessibility tree: each field
// once, by its caption, with the value it holds; a date field is one field however
// it is drawn, and announces the date typed into it.
#include "records/connection.h"
#include "records/record_store.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "statistics/overdue_window.h"
#include "statistics/statistics_window.h"
#include "tests/support/test_support.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

// One control as assistive technology finds it.
struct Announced {
    QAccessible::Role role;
    QString name;
    QString value;
    bool operator==(const Announced &o) const { return role == o.role && name == o.name && value == o.value; }
    bool operator<(const Announced &o) const
    {
        return std::tie(name, value, role) < std::tie(o.name, o.value, o.role);
    }
};

QString described(const QList<Announced> &list)
{
    QStringList out;
    for (const Announced &a : list)
        out << QStringLiteral("[role %1] \"%2\" = \"%3\"").arg(int(a.role)).arg(a.name, a.value);
    return out.join(QStringLiteral(", "));
}

bool isField(QAccessible::Role role)
{
    return role == QAccessible::EditableText || role == QAccessible::SpinBox || role == QAccessible::ComboBox;
}

// The caption read for a field: its name. Qt names a combo box by the item it shows
// on this desktop, and gives its caption as the label it is labelled by.
QString captionOf(QAccessibleInterface *field)
{
    const QString name = field->text(QAccessible::Name);
    if (field->role() != QAccessible::ComboBox || name != field->text(QAccessible::Value))
        return name;
    const auto labels = field->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// The fields under `node`, walked as a screen reader walks the tree: what is not
// showing is not announced, and a combo box's own list is part of the combo box.
void collect(QAccessibleInterface *node, QList<Announced> *out)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (isField(child->role()))
            out->append({child->role(), captionOf(child), child->text(QAccessible::Value)});
        if (child->role() != QAccessible::ComboBox)
            collect(child, out);
    }
}

QList<Announced> fieldsOf(QWidget *root)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(root);
    QList<Announced> out;
    if (node)
        collect(node, &out);
    std::sort(out.begin(), out.end());
    return out;
}

void compareFields(QWidget *root, QList<Announced> expected)
{
    std::sort(expected.begin(), expected.end());
    const QList<Announced> found = fieldsOf(root);
    QVERIFY2(found == expected,
             qPrintable(QStringLiteral("found: ") + described(found) + QStringLiteral("\nexpected: ") + described(expected)));
}

// Types `text` into an empty edit box: digits key by key, Chinese characters as an
// input method commits them.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(edit, ch.toLatin1());
        } else {
            QInputMethodEvent committed;
            committed.setCommitString(QString(ch));
            QCoreApplication::sendEvent(edit, &committed);
        }
    }
    QCOMPARE(edit->text(), text);
}

constexpr auto Edit = QAccessible::EditableText;
constexpr auto Combo = QAccessible::ComboBox;

} // namespace

class AnnouncedFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mainWindowSearchPanel();
    void overdueDays();
    void statisticsPeriodAndGrouping();

private:
    FakeServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
};

void AnnouncedFieldsTest::init()
{
    services_ = new FakeServices;
    folder_ = new ProgramFolder;
    resetSession();
}

void AnnouncedFieldsTest::cleanup()
{
    delete folder_;
    delete services_;
}

void AnnouncedFieldsTest::mainWindowSearchPanel()
{
    MainWindow w;
    services_->onModal = signInAsAdmin;
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeInto(Main::编辑框_关键词(w), QStringLiteral("预算"));
    typeInto(Main::编辑框_起始日期(w), QStringLiteral("2026年3月5日"));
    typeInto(Main::编辑框_终止日期(w), QStringLiteral("2026年12月31日"));
    compareFields(Main::searchPanel(w), {
                                     {Combo, QStringLiteral("查询字段"), QStringLiteral("来文标题")},
                                     {Edit, QStringLiteral("查询关键词"), QStringLiteral("预算")},
                                     {Combo, QStringLiteral("排序字段"), QStringLiteral("登记号")},
                                     {Combo, QStringLiteral("时间类型"), QStringLiteral("来文时间")},
                                     {Edit, QStringLiteral("起始时间"), QStringLiteral("2026年3月5日")},
                                     {Edit, QStringLiteral("截止时间"), QStringLiteral("2026年12月31日")},
                                     {Combo, QStringLiteral("排序方式"), QStringLiteral("正序")},
                                 });
    // The calendar opens on the date typed.
    QCOMPARE(Main::日期框_起始日期(w)->date(), QDate(2026, 3, 5));
    QCOMPARE(Main::日期框_终止日期(w)->date(), QDate(2026, 12, 31));
    // A day picked with the mouse is written into the box, which announces it.
    Main::日期框_终止日期(w)->setDate(QDate(2026, 11, 30));
    QCOMPARE(Main::编辑框_终止日期(w)->text(), QStringLiteral("2026年11月30日"));
    QVERIFY(fieldsOf(Main::searchPanel(w)).contains(Announced{Edit, QStringLiteral("截止时间"), QStringLiteral("2026年11月30日")}));
}

void AnnouncedFieldsTest::overdueDays()
{
    OverdueWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    compareFields(&w, {{Edit, QStringLiteral("传阅超过"), QStringLiteral("3")}});
    typeInto(w.编辑框_超期天数, QStringLiteral("12"));
    compareFields(&w, {{Edit, QStringLiteral("传阅超过"), QStringLiteral("12")}});
    // What the number counts is read after it.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.编辑框_超期天数)->text(QAccessible::Description),
             QStringLiteral("天未返回"));
}

void AnnouncedFieldsTest::statisticsPeriodAndGrouping()
{
    services_->clock = QDateTime(QDate(2026, 12, 13), QTime(9, 30), Qt::UTC);
    StatisticsWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // As it opens: the year so far.
    compareFields(&w, {
                          {Edit, QStringLiteral("起始时间"), QStringLiteral("2026年1月1日")},
                          {Edit, QStringLiteral("截止时间"), QStringLiteral("2026年12月13日")},
                          {Combo, QStringLiteral("统计方式"), QStringLiteral("按月份")},
                      });
    typeInto(w.编辑框_起始日期, QStringLiteral("2025年10月10日"));
    w.组合框_统计方式->setCurrentIndex(2);
    compareFields(&w, {
                          {Edit, QStringLiteral("起始时间"), QStringLiteral("2025年10月10日")},
                          {Edit, QStringLiteral("截止时间"), QStringLiteral("2026年12月13日")},
                          {Combo, QStringLiteral("统计方式"), w.组合框_统计方式->currentText()},
                      });
    QCOMPARE(w.日期框_起始日期->date(), QDate(2025, 10, 10));
}

QTEST_MAIN(AnnouncedFieldsTest)
#include "tst_announced_fields.moc"
