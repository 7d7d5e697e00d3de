// One document carried through its whole life in the real windows, from the main
// window's toolbar and context menu.
#include "circulation/circulation_window.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "register/archive_window.h"
#include "register/edit_window.h"
#include "register/opinion_window.h"
#include "register/register_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QtTest>

namespace {

// The number the register is expected to give the first document of an empty file; the whole-life
// test never types it in. The queries below and the stored attachment name spell it out again, so
// all of them must change together.
const QString kNumber = QStringLiteral("202600001");

// Reads one column of the stored row over a connection of its own, so it shows what reached the
// database, not what a window still holds. "(none)" keeps a missing row apart from a row whose
// column is empty.
QString field(const QString &column)
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202600001'"));
    return rs.recordCount() ? rs.text(column) : QStringLiteral("(none)");
}

// Counts the stored hand-overs of the same document; 0 after the deletion shows that they went
// with it.
int handOvers()
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='202600001'"));
    return rs.recordCount();
}

} // namespace

// The tests press real toolbar actions; the windows these open are filled in by the onModal
// handler, and the outcome is read both from the database and from the grid. Each step depends on
// the state the one before it left, so the order within wholeLife cannot be changed. A load
// empties the current document, which is why the cursor is set again before each press that needs
// one.
class DocumentLifeTest : public QObject {
    Q_OBJECT
private slots:
    void wholeLife();
    void databaseGoneBetweenWindows_data();
    void databaseGoneBetweenWindows();

private:
    // The index is the action's place in the toolbar with the separator counted as 6, so archiving
    // is 5 and editing is 7. The step's window has been answered by the time this returns, and
    // results can be checked on the next line.
    void press(MainWindow &w, int index)
    {
        w.findChild<QAction *>(QStringLiteral("工具条1_%1").arg(index))->trigger();
    }
    // Puts the cursor on the row of the document in the view showing.
    void select(MainWindow &w)
    {
        // Column 1 holds the number that is matched. The cursor goes to column 2, but any column
        // of the row would choose the same document.
        const GridModel *m = Main::documentGrid(w)->grid();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->cell(r, 1) == kNumber)
                Main::documentGrid(w)->setCurrentIndex(m->index(r, 2));
        QCOMPARE(w.currentDocument(), kNumber);
    }
    // Takes the first row only, which is enough because the register holds a single document.
    // Callers read it with value(), which gives an empty string for a column that is not there, so
    // a missing column fails the comparison instead of stopping the program.
    QStringList row(MainWindow &w)
    {
        const GridModel *m = Main::documentGrid(w)->grid();
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->cell(0, c);
        return cells;
    }
};

void DocumentLifeTest::wholeLife()
{
    // Declared before the main window, so the window is destroyed first, while the services and
    // the folder still exist.
    FakeServices services;
    ProgramFolder folder;
    resetSession();
    const QString scan = folder.path() + QStringLiteral("/scan.pdf");
    {
        // The inner block closes the file, so its bytes are on disk before the register window
        // uploads it.
        QFile f(scan);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 scan");
    }
    services.openFileAnswer = scan;
    // One handler serves the whole test: the type of the window tells which step is running. The
    // windows are worked through their own buttons, and the result returned is the one those
    // clicks left in the dialog.
    services.onModal = [&](QDialog *d) {
        if (qobject_cast<LoginWindow *>(d)) {
            signInAsAdmin(d);
        } else if (auto *reg = qobject_cast<RegisterWindow *>(d)) {
            reg->编辑框_来文单位->setText(QStringLiteral("北京市财政局"));
            reg->编辑框_来文字号->setText(QStringLiteral("京财1号"));
            reg->编辑框_来文标题->setPlainText(QStringLiteral("关于预算的通知"));
            // Choosing and uploading come before saving, so that the saved row can carry the 存放路径
            // checked below.
            reg->按钮_选择文件->click();
            reg->按钮_上传文件->click();
            reg->按钮_保存->click();
        } else if (auto *opinion = qobject_cast<OpinionWindow *>(d)) {
            opinion->编辑框_拟办意见->setPlainText(QStringLiteral("请各科室阅办"));
            opinion->按钮_保存->click();
        } else if (auto *circulation = qobject_cast<CirculationWindow *>(d)) {
            // The order matters: 李四 is entered last and must therefore be the reader shown as the
            // latest.
            for (const QString &reader : {QStringLiteral("张三"), QStringLiteral("李四")}) {
                circulation->按钮_新增->click();
                circulation->编辑框_阅文人员->setText(reader);
                circulation->按钮_保存->click();
            }
        } else if (auto *archive = qobject_cast<ArchiveWindow *>(d)) {
            archive->编辑框_存档编号->setText(QStringLiteral("DA-2026-01"));
            archive->编辑框_存档位置->setText(QStringLiteral("三号柜"));
            archive->按钮_保存->click();
        } else if (auto *edit = qobject_cast<EditWindow *>(d)) {
            edit->按钮_修改->click();
            edit->编辑框_来文标题->setPlainText(QStringLiteral("关于预算的通知（更正）"));
            edit->按钮_保存->click();
        }
        return d->result();
    };

    MainWindow w;
    QVERIFY(w.startUp());

    // Registered with its attachment: on 新登记文件.
    press(w, 0);
    QCOMPARE(field("处理状态"), QStringLiteral("新登记"));
    const QString stored = field("存放路径");
    // The upload renames the file: scan.pdf becomes number, hyphen, 来文字号, with the extension kept.
    // The path is stored with backslashes, doubled here only as C++ escapes.
    QCOMPARE(stored, QStringLiteral("\\file\\202600001-京财1号.pdf"));
    QVERIFY(!attachmentBytes(stored).isNull());
    QCOMPARE(w.currentView(), 1);
    QCOMPARE(row(w).value(1), kNumber);

    // Opinion: on 已签拟办文件.
    select(w);
    press(w, 1);
    QCOMPARE(field("处理状态"), QStringLiteral("已签拟办"));
    QCOMPARE(field("拟办意见"), QStringLiteral("请各科室阅办"));
    // The new state moves the document from view 1 to view 2; changing the tab loads that view.
    Main::viewTabs(w)->setCurrentIndex(2);
    QCOMPARE(row(w).value(1), kNumber);

    // Two hand-overs; closing the window puts it in circulation with the latest reader.
    select(w);
    press(w, 2);
    QCOMPARE(handOvers(), 2);
    QCOMPARE(field("处理状态"), QStringLiteral("传阅中"));
    Main::viewTabs(w)->setCurrentIndex(3);
    QCOMPARE(row(w).value(1), kNumber);
    QCOMPARE(row(w).value(7), QStringLiteral("李四"));

    // End of circulation: 最后阅文人 and 传阅人数 2.
    select(w);
    // Ending the circulation asks for confirmation; this is the answer OK.
    services.answers = {true};
    press(w, 3);
    QCOMPARE(field("处理状态"), QStringLiteral("传阅结束"));
    Main::viewTabs(w)->setCurrentIndex(4);
    QCOMPARE(row(w).value(7), QStringLiteral("李四"));
    QCOMPARE(row(w).value(8), QStringLiteral("2"));

    // Archive: on 已存档文件 with the archive columns.
    select(w);
    press(w, 5);
    QCOMPARE(field("处理状态"), QStringLiteral("已存档"));
    Main::viewTabs(w)->setCurrentIndex(5);
    const QStringList archived = row(w);
    QCOMPARE(archived.value(1), kNumber);
    QCOMPARE(archived.value(10), QStringLiteral("2026年12月13日"));
    QCOMPARE(archived.value(11), QStringLiteral("DA-2026-01"));
    QCOMPARE(archived.value(12), QStringLiteral("三号柜"));
    // No step types this name: it is the user signed in at the start.
    QCOMPARE(archived.value(13), QStringLiteral("admin"));

    // Corrected in the edit window without a change of state.
    select(w);
    press(w, 7);
    QCOMPARE(field("来文标题"), QStringLiteral("关于预算的通知（更正）"));
    QCOMPARE(field("处理状态"), QStringLiteral("已存档"));

    // Deleted with its hand-overs from the context menu; the attachment stays.
    select(w);
    services.answers = {true};
    // The menu action is found by its text, so renaming it would leave nothing triggered and the
    // next check would fail.
    for (QAction *a : Main::右键操作功能(w)->actions())
        if (a->text() == QStringLiteral("删除选中数据"))
            a->trigger();
    QCOMPARE(field("处理状态"), QStringLiteral("(none)"));
    QCOMPARE(handOvers(), 0);
    QVERIFY(!attachmentBytes(stored).isNull());
    // The tab was not changed, so the archive view must have been loaded again by the deletion
    // itself.
    QCOMPARE(Main::documentGrid(w)->grid()->rowCount(), 0);
}

void DocumentLifeTest::databaseGoneBetweenWindows_data()
{
    // All rows use view 1, because the document is written as 新登记 and is listed there; button 1
    // would be refused on most other views.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("tab");
    QTest::newRow("register") << 0 << 1;
    QTest::newRow("opinion") << 1 << 1;
    QTest::newRow("edit") << 7 << 1;
}

void DocumentLifeTest::databaseGoneBetweenWindows()
{
    if (testsOnServer())
        QSKIP("the register's file is not used when the register is on a server");
    QFETCH(int, button);
    QFETCH(int, tab);
    FakeServices services;
    ProgramFolder folder;
    resetSession();
    {
        // The row is written directly, without the register window, and the block closes this
        // connection before the file is moved.
        Connection db;
        QVERIFY(RecordStore::connect(db));
        Recordset rs;
        rs.bind(&db);
        rs.open(QStringLiteral("select * from 收文登记表"));
        rs.addNew();
        rs.setText("登记号", kNumber);
        rs.setText("处理状态", QStringLiteral("新登记"));
        QVERIFY(rs.update());
    }
    QStringList shown;
    // Only windows other than the login are noted. They are left untouched, so result() is still
    // 0, which counts as rejected.
    services.onModal = [&](QDialog *d) {
        if (qobject_cast<LoginWindow *>(d)) {
            signInAsAdmin(d);
        } else {
            shown << d->windowTitle();
        }
        return d->result();
    };
    MainWindow w;
    QVERIFY(w.startUp());
    Main::viewTabs(w)->setCurrentIndex(tab);
    select(w);

    // The file is taken away while the main window is open.
    const QString moved = folder.databasePath() + QStringLiteral(".away");
    // Renamed, not deleted, so that the same contents can be put back further down.
    QVERIFY(QFile::rename(folder.databasePath(), moved));
    press(w, button);
    // The texts are collected from the start of the test, so this also shows that start-up itself
    // reported nothing.
    QCOMPARE(services.texts(), QStringList{QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。")});
    QVERIFY(shown.isEmpty());
    QVERIFY(!QFile::exists(folder.databasePath())); // nothing made a new, empty file

    // Put back, everything stored is still there.
    QVERIFY(QFile::rename(moved, folder.databasePath()));
    // The refresh loads the list again and drops the current document, hence the second select.
    // The same button must now open its window, the first one noted in shown.
    w.refresh();
    QCOMPARE(row(w).value(1), kNumber);
    select(w);
    press(w, button);
    QCOMPARE(shown.size(), 1);
}

QTEST_MAIN(DocumentLifeTest)
#include "tst_document_life.moc"
