// The three ways a user starts printing in the main window: 打印传阅单 and
// 打印当前表单 on the toolbar, 打印传阅明细单 in the grid's menu.
#include "platform/grid.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "session/session.h"
#include "tests/output_print/print_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}
} // namespace

class PrintEntryPointsTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowPrints();
};

void PrintEntryPointsTest::mainWindowPrints()
{
    QTemporaryDir pdfs;
    PrintFolder folder;
    PrintingServices services(pdfs.path());
    services.onModal = signInAsAdmin;
    resetSession();
    MainWindow w;
    QVERIFY(w.startUp());
    Main::viewTabs(w)->setCurrentIndex(3); // 传阅中文件
    Main::documentGrid(w)->setCurrentIndex(Main::documentGrid(w)->model()->index(0, 2));
    const QString current = w.currentDocument();
    QVERIFY(!current.isEmpty());

    actionNamed(Main::toolbar(w)->actions(), QStringLiteral("打印传阅单"))->trigger();
    actionNamed(Main::右键操作功能(w)->actions(), QStringLiteral("打印传阅明细单"))->trigger();
    const QString listQuery = w.currentListQuery();
    actionNamed(Main::toolbar(w)->actions(), QStringLiteral("打印当前表单"))->trigger();

    QCOMPARE(services.texts(), QStringList());
    QCOMPARE(services.previews.size(), 3);
    QCOMPARE(services.previews[0].texts.value(QStringLiteral("收文编号")), current);
    QCOMPARE(services.previews[1].texts.value(QStringLiteral("登记号")), current);
    QVERIFY(services.previews[1].detailRows > 0);
    // In 传阅中文件 the list query starts with "select A.登记号": the report runs it as it is.
    QCOMPARE(services.previews[2].query, listQuery);
    QCOMPARE(w.currentListQuery(), listQuery);
    QCOMPARE(services.previews[2].detailRows, Main::documentGrid(w)->model()->rowCount());
    QVERIFY(services.direct.isEmpty());
}

QTEST_MAIN(PrintEntryPointsTest)
#include "tst_print_entry_points.moc"
