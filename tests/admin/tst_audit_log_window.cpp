// The 操作日志 window: refused to anyone but admin, lists the log newest first with its
// filters, and 校验 says the log is whole or names the first row that breaks it.
#include "admin/audit_log_window.h"
#include "platform/grid.h"
#include "records/audit_log.h"
#include "tables/documents.h"
#include "tests/admin/admin_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// The text as the grid displays it. The tests rely on three columns: 1 is the 日志号, 5 the kind of
// event and 6 the 登记号.
QString cell(AuditLogWindow &w, int row, int column)
{
    return w.logGrid->grid()->data(w.logGrid->grid()->index(row, column), Qt::DisplayRole).toString();
}

// The window wants an export function; no test here exports, so this one does nothing.
const AuditLogWindow::Export kNoExport = [](QWidget *, const QString &, auto) {};

} // namespace

class AuditLogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void onlyForAdministrator_data();
    void onlyForAdministrator();
    void listsNewestFirstByFilter();
    void verifyNamesTheBrokenRow();
};

// The name must match exactly: "Admin" differs from "admin" in case alone and is refused like 张三.
void AuditLogWindowTest::onlyForAdministrator_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("shown");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("Admin") << "Admin" << false;
    QTest::newRow("张三") << "张三" << false;
}

void AuditLogWindowTest::onlyForAdministrator()
{
    QFETCH(QString, user);
    QFETCH(bool, shown);
    AdminFolder f(user);
    bool opened = false;
    // Answers the dialog in place of a user: it notes whether the log window was the one opened
    // and accepts at once, so that the call below returns.
    f.fake.onModal = [&opened](QDialog *d) {
        opened = qobject_cast<AuditLogWindow *>(d) != nullptr;
        return int(QDialog::Accepted);
    };
    AuditLogWindow::showForAdministrator(kNoExport, nullptr);
    QCOMPARE(opened, shown);
    QCOMPARE(f.fake.texts(), shown ? QStringList() : QStringList{QStringLiteral("只有系统管理员admin可以执行此操作！")});
}

void AuditLogWindowTest::listsNewestFirstByFilter()
{
    AdminFolder f;
    AuditLog::setAccount(QStringLiteral("admin"));
    QString number = QStringLiteral("202600001");
    QVERIFY(Documents::registerNew(f.db, number, 2026, {}));
    QVERIFY(Documents::signOpinion(f.db, number, QStringLiteral("请阅")));
    // The account is set for the whole process, so it is cleared once the two writes are logged.
    AuditLog::setAccount({});
    AuditLogWindow w(kNoExport);
    QVERIFY(w.logGrid->grid()->rowCount() >= 2);
    // The document was registered first and its opinion signed second, so newest first puts 拟办 in
    // row 0 and 登记 in row 1.
    QCOMPARE(cell(w, 0, 5), QStringLiteral("拟办"));
    QCOMPARE(cell(w, 1, 5), QStringLiteral("登记"));
    w.组合框_类别->setCurrentText(QStringLiteral("登记"));
    w.编辑框_登记号->setText(number);
    w.refresh();
    QCOMPARE(w.logGrid->grid()->rowCount(), 1);
    QCOMPARE(cell(w, 0, 6), number);
    w.组合框_类别->setCurrentText(QStringLiteral("全部"));
    // A first day far in the future excludes the rows by date, even with the kind set back to 全部.
    w.编辑框_开始日期->setText(QStringLiteral("2999-01-01"));
    w.refresh();
    QCOMPARE(w.logGrid->grid()->rowCount(), 0);
}

void AuditLogWindowTest::verifyNamesTheBrokenRow()
{
    AdminFolder f;
    QString number = QStringLiteral("202600001");
    QVERIFY(Documents::registerNew(f.db, number, 2026, {}));
    AuditLogWindow w(kNoExport);
    const int rows = w.logGrid->grid()->rowCount();
    QCOMPARE(w.verify(), QStringLiteral("操作日志完整，共%1条记录。").arg(rows));
    const QString last = cell(w, 0, 1);
    if (!testsOnServer()) { // on the server the log refuses the change (its own test shows)
        // Changes the newest row by plain SQL, past the log's own append, so its 对象 no longer
        // agrees with the check value stored beside it.
        QVERIFY(f.db.engine()->run(QStringLiteral("UPDATE 操作日志 SET 对象 = '202600009' WHERE 日志号 = ") + last));
        QCOMPARE(w.verify(), QStringLiteral("操作日志已被改动：第%1号记录的内容与其校验值不符。").arg(last));
    }
}

QTEST_MAIN(AuditLogWindowTest)
#include "tst_audit_log_window.moc"
