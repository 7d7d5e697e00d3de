// Start-up, the main window and its own small behaviours, driven as a user would.
#include "lists/list_queries.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "platform/window_parts.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "register/register_window.h"
#include "circulation/circulation_history_window.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "platform/register_location.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

const QString kLoginFailed = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
const QString kMainFailed = QStringLiteral("数据库连接失败！请联系软件开发者处理");

QStringList numbersShown(const MainWindow &w)
{
    QStringList n;
    const GridModel *m = Main::documentGrid(w)->grid();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->cell(r, 1);
    return n;
}

// `perState` documents in each processing state; those in circulation or past it have
// one hand-over, so that every view lists `perState` rows (view 0 all of them).
void writeDocumentsInEveryState(Connection &db, int perState)
{
    const QStringList states{QStringLiteral("新登记"), QStringLiteral("已签拟办"), QStringLiteral("传阅中"),
                             QStringLiteral("传阅结束"), QStringLiteral("已存档")};
    int n = 0;
    for (const QString &state : states)
        for (int i = 0; i < perState; ++i) {
            const QString number = QStringLiteral("2026%1").arg(++n, 5, 10, QLatin1Char('0'));
            FixtureDocument d{number, state, QStringLiteral("2026-03-01"), QStringLiteral("北京市财政局"),
                              QStringLiteral("京财[2026]%1号").arg(n), QStringLiteral("关于预算编制的通知")};
            if (state == states.last()) {
                d.archiveNumber = QStringLiteral("DA-%1").arg(n);
                d.archivePlace = QStringLiteral("一号柜");
                d.archivedBy = QStringLiteral("admin");
                d.archived = QStringLiteral("2026-04-01");
            }
            addDocument(db, d);
            if (state == states[2] || state == states[3])
                addHandOver(db, {number, QStringLiteral("1"), QStringLiteral("2026-03-02 09:30"), QStringLiteral("张三")});
        }
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void databaseMissingOrWronglyKeyedEndsTheProgram_data();
    void databaseMissingOrWronglyKeyedEndsTheProgram();
    void cancelledLoginEndsBeforeTheMainWindow();
    void loginWaitsForAnotherWriter();
    void noMainWindowWithoutASignedInUser();
    void startUpShowsNewlyRegistered();
    void damagedFileIsToldOnceAndNotWritten();
    void dateFormFromSettings_data();
    void dateFormFromSettings();
    void catalogue();
    void cursorSelectsTheRowsDocument();
    void historyOfTheRowUnderTheCursor();
    void tickAllAndClearAll();
    void sortChangeReloads();
    void resizeLaysOutAndReloads();
    void columnsFitTheShownWidth_data();
    void columnsFitTheShownWidth();
    void widenedColumnStaysUntilTheNextLoad();
    void refreshShowsWhatAnotherConnectionStored();
    void importerStartsByFullPathAndListStays();

private:
    void startSignedIn(MainWindow &w);
    FakeServices *services_ = nullptr;
};

void MainWindowTest::init()
{
    services_ = new FakeServices;
    resetSession();
}

void MainWindowTest::cleanup() { delete services_; }

void MainWindowTest::startSignedIn(MainWindow &w)
{
    services_->onModal = signInAsAdmin;
    QVERIFY(w.startUp());
    QCOMPARE(services_->endedWith, -1);
}

void MainWindowTest::databaseMissingOrWronglyKeyedEndsTheProgram_data()
{
    QTest::addColumn<bool>("wrongKey");
    QTest::newRow("missing file") << false;
    QTest::newRow("file with another password") << true;
}

void MainWindowTest::databaseMissingOrWronglyKeyedEndsTheProgram()
{
    QFETCH(bool, wrongKey);
    ProgramFolder folder(ProgramFolder::NoDatabase);
    if (wrongKey)
        QVERIFY(ShippedDatabase::create(folder.databasePath(), QStringLiteral("another")));
    QByteArray before;
    if (wrongKey) {
        QFile f(folder.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    MainWindow w;
    services_->onModal = [](QDialog *) { return int(QDialog::Rejected); };
    QVERIFY(!w.startUp());
    QCOMPARE(services_->texts(), (QStringList{kLoginFailed, kMainFailed}));
    QCOMPARE(services_->messages[0].title, QStringLiteral("信息："));
    QCOMPARE(services_->endedWith, 0);
    // Nothing is written: no file appears, a wrongly keyed one stays as it was.
    QCOMPARE(QFile::exists(folder.databasePath()), wrongKey);
    if (wrongKey) {
        QFile f(folder.databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

void MainWindowTest::cancelledLoginEndsBeforeTheMainWindow()
{
    ProgramFolder folder;
    MainWindow w;
    services_->onModal = [](QDialog *login) {
        login->findChild<QPushButton *>(QStringLiteral("按钮_取消"))->click();
        return login->result();
    };
    QVERIFY(!w.startUp());
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("确定要取消登录吗？")});
    QCOMPARE(services_->endedWith, 0);
    QVERIFY(w.currentListQuery().isEmpty());
}

// Another workstation commits while the login opens: the login waits for it and
// signs in, instead of failing its connection.
void MainWindowTest::loginWaitsForAnotherWriter()
{
    if (testsOnServer())
        QSKIP("a server lets readers and writers work side by side; only the file has a writer's lock");
    ProgramFolder folder;
    Connection other;
    QVERIFY(RecordStore::connect(other));
    QVERIFY(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    std::thread writer([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.commit();
    });
    MainWindow w;
    services_->onModal = signInAsAdmin;
    const bool started = w.startUp();
    writer.join();
    QVERIFY(started);
    QCOMPARE(services_->texts(), QStringList());
    QCOMPARE(session().UserName, QStringLiteral("admin"));
}

// The login's connection fails while the main connection would succeed: the program
// ends all the same, and no main window runs without a signed-in user.
void MainWindowTest::noMainWindowWithoutASignedInUser()
{
    ProgramFolder folder;
    int connections = 0;
    RecordStore::setLocation([&] {
        const bool first = connections++ == 0;
        return RecordStore::Location{folder.path(), first ? folder.path() + QStringLiteral("/data/gone.mdb")
                                                          : folder.databasePath(),
                                     QStringLiteral("35827146")};
    });
    MainWindow w;
    services_->onModal = signInAsAdmin;
    const bool started = w.startUp();
    RegisterLocation::use();
    QVERIFY(!started);
    QCOMPARE(services_->texts(), QStringList{kLoginFailed});
    QCOMPARE(services_->endedWith, 0);
    QVERIFY(session().UserName.isEmpty());
    QVERIFY(w.currentListQuery().isEmpty());
    QVERIFY(!w.connection().isConnected());
}

void MainWindowTest::startUpShowsNewlyRegistered()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    startSignedIn(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Velmora V2.2"));
    QCOMPARE(w.currentView(), 1);
    QCOMPARE(Main::viewTabs(w)->tabText(1), QStringLiteral("新登记文件"));
    QCOMPARE(session().UserName, QStringLiteral("admin"));
    QCOMPARE(w.currentList().mode, ListSearch::None);
    QCOMPARE(w.currentList().direction, QStringLiteral("ASC"));
    QVERIFY(w.currentListQuery().endsWith(QStringLiteral("where 处理状态='新登记' ORDER BY 登记号 ASC")));
    QCOMPARE(numbersShown(w), (QStringList{QStringLiteral("202600001"), QStringLiteral("202600002")}));
    QCOMPARE(Main::透明标签_数据结果显示(w)->text(), QStringLiteral("当前共显示了 2 条记录"));
    QVERIFY(w.currentDocument().isEmpty());

    // Changing the tab loads that view.
    Main::viewTabs(w)->setCurrentIndex(5);
    QCOMPARE(numbersShown(w), (QStringList{QStringLiteral("202600008"), QStringLiteral("202600009")}));
}

// A filled register whose file had 8 bytes flipped at places past its middle.
void MainWindowTest::damagedFileIsToldOnceAndNotWritten()
{
    if (testsOnServer())
        QSKIP("the server looks after its own storage; this damages the register's file");
    ProgramFolder folder;
    const qint64 rowsFrom = QFileInfo(folder.databasePath()).size();
    qint64 rowsTo = 0;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        QVERIFY(db.engine()->run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
            "INSERT INTO 收文登记表 (登记号,来文标题,来文摘要,处理状态) SELECT printf('%09d', 202500000+i), "
            "'标题'||i, hex(randomblob(120)), CASE i%2 WHEN 1 THEN '新登记' ELSE '已签拟办' END FROM n")));
        rowsTo = QFileInfo(folder.databasePath()).size();
        // Their order keys made, as a register in use has them (in pages after the rows'):
        // the damage is then met by reading alone.
        QVERIFY(db.engine()->computeOrderKeys({}));
        auto due = db.engine()->prepare(QStringLiteral("select count(*) from 收文排序待算"));
        QVERIFY(due && due->step());
        QCOMPARE(due->value(0).toInt(), 0);
    }
    QFile file(folder.databasePath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    damageBetween(bytes, rowsFrom, rowsTo);
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();

    MainWindow w;
    startSignedIn(w);
    // The sign-in wrote its row of the log before any damage was found: the file as it
    // is from here on is what must stay.
    QVERIFY(file.open(QIODevice::ReadOnly));
    bytes = file.readAll();
    file.close();
    // The list reads only the rows it shows: the damage is found by a list that reads
    // every row, 新登记文件 (half of them, few enough to be sorted) sorted by a text.
    Main::viewTabs(w)->setCurrentIndex(1);
    Main::组合框_排序字段(w)->setCurrentText(QStringLiteral("来文标题"));
    QTRY_COMPARE(services_->texts().count(WindowParts::damagedFileText()), 1);
    // Other views and a refresh read the damaged part again: not told twice.
    Main::viewTabs(w)->setCurrentIndex(5);
    Main::viewTabs(w)->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(services_->texts().count(WindowParts::damagedFileText()), 1);

    // A registration is refused, and the file stays as it was.
    services_->messages.clear();
    {
        RegisterWindow r;
        r.编辑框_来文单位->setText(QStringLiteral("省财政厅"));
        r.编辑框_来文字号->setText(QStringLiteral("财〔2026〕1号"));
        r.编辑框_来文标题->setPlainText(QStringLiteral("标题"));
        r.按钮_保存->click();
    }
    QCoreApplication::processEvents();
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("登记信息保存失败！")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    Connection::setDamageListener(nullptr);
}

void MainWindowTest::dateFormFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("dateForm");
    QTest::newRow("no settings file") << QByteArray() << 0;
    QTest::newRow("arabic numerals") << QByteArray("[dateform]\ndateform=1\n") << 1;
    QTest::newRow("chinese numerals") << QByteArray("[dateform]\ndateform=0\n") << 0;
    QTest::newRow("not a number") << QByteArray("[dateform]\ndateform=abc\n") << 0;
    QTest::newRow("key in another section") << QByteArray("[other]\ndateform=1\n") << 0;
}

void MainWindowTest::dateFormFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, dateForm);
    ProgramFolder folder;
    if (!ini.isEmpty())
        folder.writeSettings(ini);
    session().DateForm = 7;
    MainWindow w;
    startSignedIn(w);
    QCOMPARE(session().DateForm, dateForm);
}

void MainWindowTest::catalogue()
{
    ProgramFolder folder;
    MainWindow w;
    QCOMPARE(w.size(), QSize(1087, 699));
    QStringList menus;
    for (QAction *a : w.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{QStringLiteral("系统功能"), QStringLiteral("数据导出操作"), QStringLiteral("程序帮助"),
                           QStringLiteral("统计查询")}));
    QStringList context;
    for (QAction *a : Main::右键操作功能(w)->actions())
        context << a->text();
    QCOMPARE(context, (QStringList{QStringLiteral("打开文件"), QStringLiteral("查看传阅明细"), QStringLiteral("打印传阅明细单"), QStringLiteral("删除选中数据")}));
    QStringList tools;
    for (QAction *a : Main::toolbar(w)->actions())
        tools << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(tools, (QStringList{"收文登记", "拟办意见", "传阅记录", "传阅结束标记", "打印传阅单", "存档登记", "|", "信息修改", "系统设置", "导出到EXCEL", "打印当前表单"}));
    for (QAction *a : Main::toolbar(w)->actions())
        QVERIFY(a->isSeparator() || !a->icon().isNull());
    struct Combo {
        QComboBox *box;
        QString text;
        QStringList items;
    };
    const Combo combos[] = {
        {Main::组合框_查询字段(w), "来文标题", {"登记号", "来文单位", "来文字号", "来文标题", "存档编号", "存档位置", "来源途径", "附件内容"}},
        {Main::组合框_排序字段(w), "登记号", {"登记号", "登记人", "来文时间", "来文单位", "来文字号", "来文标题", "来文摘要", "存档时间", "传阅时间"}},
        {Main::组合框_日期类型(w), "来文时间", {"来文时间", "发文时间", "存档时间"}},
        {Main::组合框_排序方式(w), "正序", {"正序", "倒序"}},
    };
    for (const Combo &c : combos) {
        QCOMPARE(c.box->currentText(), c.text);
        QStringList items;
        for (int i = 0; i < c.box->count(); ++i)
            items << c.box->itemText(i);
        QCOMPARE(items, c.items);
    }
    const QPair<QPushButton *, QString> buttons[] = {
        {Main::按钮_关键词查询(w), "关键词查询"}, {Main::按钮_时段查询1(w), "关键词和时段组合查询"}, {Main::按钮_清除查询(w), "清除查询"},
        {Main::按钮_执行全选(w), "执行全选"},     {Main::按钮_时段查询(w), "时段查询"},             {Main::按钮_清除全选(w), "清除全选"},
    };
    for (const auto &[b, text] : buttons) {
        QCOMPARE(b->text(), text);
        QCOMPARE(b->accessibleName(), text);
    }
    QStringList tabs;
    for (int i = 0; i < Main::viewTabs(w)->count(); ++i)
        tabs << Main::viewTabs(w)->tabText(i);
    QCOMPARE(tabs, (QStringList{"全部文件", "新登记文件", "已签拟办文件", "传阅中文件", "传阅结束文件", "已存档文件"}));
    QCOMPARE(Main::viewTabs(w)->currentIndex(), 1);
    QCOMPARE(Main::编辑框_关键词(w)->accessibleName(), QStringLiteral("查询关键词"));
    QCOMPARE(Main::编辑框_起始日期(w)->accessibleName(), QStringLiteral("起始时间"));
}

void MainWindowTest::cursorSelectsTheRowsDocument()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    startSignedIn(w);
    Main::viewTabs(w)->setCurrentIndex(0);
    QVERIFY(w.currentDocument().isEmpty());
    // Whatever column is clicked, the document is the row's 登记号.
    Grid *g = Main::documentGrid(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The cell the load put the cursor on selects its row when clicked.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
    QCOMPARE(w.currentDocument(), QStringLiteral("202600001"));
    const QRect cell = g->visualRect(g->model()->index(2, 5));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.currentDocument(), QStringLiteral("202600003"));
    // The right button over another row opens the menu for the row already selected.
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualRect(g->model()->index(6, 2)).center());
    QTRY_VERIFY(Main::右键操作功能(w)->isVisible());
    Main::右键操作功能(w)->hide();
    QCOMPARE(w.currentDocument(), QStringLiteral("202600003"));
    g->setCurrentIndex(g->model()->index(4, 3));
    QCOMPARE(w.currentDocument(), QStringLiteral("202600005"));
    // A new load empties it again.
    w.reloadView();
    QVERIFY(w.currentDocument().isEmpty());
}

// The grid's 查看传阅明细 shows the hand-overs of the row under the cursor; after a new
// load no row is chosen, and the window shows none.
void MainWindowTest::historyOfTheRowUnderTheCursor()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    startSignedIn(w);
    Main::viewTabs(w)->setCurrentIndex(0);
    QStringList counts;
    services_->onModal = [&](QDialog *d) {
        if (auto *history = qobject_cast<CirculationHistoryWindow *>(d))
            counts << history->标签_统计显示->text();
        return int(QDialog::Accepted);
    };
    QAction *showHistory = nullptr;
    for (QAction *a : Main::右键操作功能(w)->actions())
        if (a->text() == QStringLiteral("查看传阅明细"))
            showHistory = a;
    QVERIFY(showHistory);
    Grid *g = Main::documentGrid(w);
    const int row = numbersShown(w).indexOf(QStringLiteral("202600006"));
    QVERIFY(row >= 0);
    g->setCurrentIndex(g->model()->index(row, 3));
    showHistory->trigger();
    w.reloadView();
    showHistory->trigger();
    QCOMPARE(counts, (QStringList{QStringLiteral("当前文件共传阅过10人次"), QStringLiteral("当前文件共传阅过0人次")}));
}

void MainWindowTest::tickAllAndClearAll()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    startSignedIn(w);
    Main::viewTabs(w)->setCurrentIndex(0);
    Main::documentGrid(w)->setCurrentIndex(Main::documentGrid(w)->model()->index(1, 1));
    const QString selected = w.currentDocument();
    Main::按钮_执行全选(w)->click();
    QCOMPARE(w.tickedDocuments().size(), 12);
    QCOMPARE(w.currentDocument(), selected);
    Main::按钮_清除全选(w)->click();
    QVERIFY(w.tickedDocuments().isEmpty());
    // A tick by hand; a tab change clears it.
    Main::documentGrid(w)->model()->setData(Main::documentGrid(w)->model()->index(3, 11), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(w.tickedDocuments(), QStringList{QStringLiteral("202600004")});
    Main::viewTabs(w)->setCurrentIndex(1);
    Main::viewTabs(w)->setCurrentIndex(0);
    QVERIFY(w.tickedDocuments().isEmpty());
}

void MainWindowTest::sortChangeReloads()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    MainWindow w;
    startSignedIn(w);
    Main::组合框_排序方式(w)->setCurrentText(QStringLiteral("倒序"));
    QCOMPARE(w.currentList().direction, QStringLiteral("DESC"));
    QCOMPARE(numbersShown(w), (QStringList{QStringLiteral("202600002"), QStringLiteral("202600001")}));
    Main::组合框_排序字段(w)->setCurrentText(QStringLiteral("传阅时间"));
    QCOMPARE(numbersShown(w), QStringList());
    QCOMPARE(Main::透明标签_数据结果显示(w)->text(), QStringLiteral("当前共显示了 0 条记录"));
}

void MainWindowTest::resizeLaysOutAndReloads()
{
    ProgramFolder folder;
    MainWindow w;
    startSignedIn(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1300, 800);
    QTRY_COMPARE(w.width(), 1300);
    QCoreApplication::processEvents();
    const int W = w.width(), H = w.height();
    QCOMPARE(Main::searchPanel(w)->geometry(), QRect(2, Main::toolbar(w)->height(), W - 20, 88));
    const QRect top = Main::searchPanel(w)->geometry();
    QCOMPARE(Main::listPanel(w)->geometry(), QRect(2, top.bottom() + 1, W - 20, H - (top.y() + top.height()) - 50));
    QCOMPARE(Main::viewTabs(w)->geometry(), QRect(2, 5, W - 24, 30));
    QCOMPARE(Main::documentGrid(w)->geometry(), QRect(2, 36, W - 24, Main::listPanel(w)->height() - 36 - 40));
    QCOMPARE(Main::透明标签_数据结果显示(w)->y(), Main::listPanel(w)->height() - 33);
    // The reload recomputed the shared width for the new grid width, inside the grid's
    // 1 px frame, so the columns fill the grid without a horizontal scrollbar.
    QTRY_COMPARE(Main::documentGrid(w)->columnWidth(5), (W - 24 - 2) - (30 + 75 + 90 + 150 + 140 + 30 + 30 + 40 + 60 + 30));
    QCoreApplication::processEvents();
    QVERIFY(!Main::documentGrid(w)->horizontalScrollBar()->isVisible());
}

// The columns fill the width the grid shows, inside its frame and beside its vertical
// scroll bar when the list is longer than the view, so the tick column at the right
// end is in view without scrolling sideways; in every view, at the opening size and
// at others. Only when the fixed columns alone are wider than the view do the shared
// columns keep a narrowest width and the grid scroll sideways.
void MainWindowTest::columnsFitTheShownWidth_data()
{
    QTest::addColumn<int>("perState");
    QTest::addColumn<QSize>("size"); // empty: the size the window opens with
    QTest::addColumn<QList<int>>("viewsTooNarrow");
    QTest::newRow("short list, opening size") << 3 << QSize() << QList<int>{};
    QTest::newRow("short list, enlarged") << 3 << QSize(1300, 800) << QList<int>{};
    QTest::newRow("long list, opening size") << 40 << QSize() << QList<int>{};
    QTest::newRow("long list, enlarged") << 40 << QSize(1300, 800) << QList<int>{};
    QTest::newRow("long list, shrunk a little") << 40 << QSize(1000, 600) << QList<int>{};
    // 734 px inside the grid's frame, less the scroll bar: the fixed columns of views
    // 0, 3, 4 and 5 (735, 740, 795 and 765 px) no longer fit; those of views 1 and 2 do.
    QTest::newRow("long list, smallest size") << 40 << QSize(760, 420) << QList<int>{0, 3, 4, 5};
}

void MainWindowTest::columnsFitTheShownWidth()
{
    QFETCH(int, perState);
    QFETCH(QSize, size);
    QFETCH(QList<int>, viewsTooNarrow);
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeDocumentsInEveryState(db, perState);
    }
    MainWindow w;
    startSignedIn(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (size.isValid()) {
        w.resize(size);
        QTRY_COMPARE(w.size(), size);
        QCoreApplication::processEvents(); // the reload that follows a resize
    }
    Grid *grid = Main::documentGrid(w);
    const QHeaderView *header = grid->horizontalHeader();
    const bool longList = perState == 40;
    // The view showing, once the grid has settled: scroll bars come and go, and the
    // columns follow, as events.
    const auto check = [&](int view) {
        const QString where = QStringLiteral("view %1").arg(view);
        QCOMPARE(w.currentView(), view);
        QTRY_COMPARE(grid->grid()->rowCount(), view == 0 ? 5 * perState : perState); // once counted
        QTRY_VERIFY2(grid->verticalScrollBar()->isVisible() == longList, qPrintable(where));
        const bool tooNarrow = viewsTooNarrow.contains(view);
        QTRY_VERIFY2(grid->horizontalScrollBar()->isVisible() == tooNarrow, qPrintable(where));
        const int shown = grid->viewport()->width();
        QCOMPARE(shown, grid->width() - 2 * grid->frameWidth() - (longList ? grid->verticalScrollBar()->width() : 0));
        const int last = grid->grid()->columnCount() - 1;
        QCOMPARE(grid->grid()->title(last), QStringLiteral("选择"));
        const int right = header->sectionPosition(last) + header->sectionSize(last);
        const QString ends = where + QStringLiteral(": columns end at %1, view %2 wide").arg(right).arg(shown);
        const int title = 5; // 来文标题 in every view
        QCOMPARE(grid->grid()->title(title), QStringLiteral("来文标题"));
        if (tooNarrow) {
            QCOMPARE(grid->columnWidth(title), 40);
            QVERIFY2(right > shown, qPrintable(ends));
        } else {
            // Up to the fraction cut off when several columns share (view 5 has four).
            QVERIFY2(right <= shown && right > shown - 5, qPrintable(ends));
        }
        // The narrow fixed columns keep their width, whatever the font's widest glyph.
        QCOMPARE(grid->columnWidth(0), 30);
        QCOMPARE(grid->columnWidth(last), 30);
    };
    check(ListQueries::NewlyRegistered); // the view the window opens with
    for (int view = 0; view < ListQueries::kViewCount && !QTest::currentTestFailed(); ++view) {
        Main::viewTabs(w)->setCurrentIndex(view);
        check(view);
    }
}

// The horizontal scroll bar a widened column brings takes height from the list, not
// width: the columns are not fitted again until the next load.
void MainWindowTest::widenedColumnStaysUntilTheNextLoad()
{
    ProgramFolder folder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeDocumentsInEveryState(db, 3);
    }
    MainWindow w;
    startSignedIn(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Grid *grid = Main::documentGrid(w);
    const int fitted = grid->columnWidth(5);
    grid->horizontalHeader()->resizeSection(5, fitted + 200);
    QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());
    QTest::qWait(50);
    QCOMPARE(grid->columnWidth(5), fitted + 200);
    Main::viewTabs(w)->setCurrentIndex(ListQueries::AllDocuments);
    Main::viewTabs(w)->setCurrentIndex(ListQueries::NewlyRegistered);
    QCOMPARE(grid->columnWidth(5), fitted);
    QTRY_VERIFY(!grid->horizontalScrollBar()->isVisible());
}

void MainWindowTest::refreshShowsWhatAnotherConnectionStored()
{
    ProgramFolder folder;
    MainWindow w;
    startSignedIn(w);
    QCOMPARE(numbersShown(w), QStringList());
    {
        Connection other;
        QVERIFY(RecordStore::connect(other));
        addDocument(other, {QStringLiteral("202600077"), QStringLiteral("新登记"), QStringLiteral("2026-12-13"),
                            QStringLiteral("单位"), QStringLiteral("字号"), QStringLiteral("标题")});
    }
    w.refresh();
    QCOMPARE(numbersShown(w), QStringList{QStringLiteral("202600077")});
}

void MainWindowTest::importerStartsByFullPathAndListStays()
{
    ProgramFolder folder;
    MainWindow w;
    startSignedIn(w);
    const QString before = w.currentListQuery();
    QAction *item = nullptr;
    for (QAction *menu : w.menuBar()->actions())
        for (QAction *a : menu->menu()->actions())
            if (a->text() == QStringLiteral("从EXCEL导入数据"))
                item = a;
    QVERIFY(item);
    services_->startSucceeds = false; // not there: nothing is shown
    item->trigger();
    QCOMPARE(services_->started, QStringList{folder.path() + QStringLiteral("/Tablift")});
    QVERIFY(services_->messages.isEmpty());
    QVERIFY(w.isEnabled());
    QCOMPARE(w.currentListQuery(), before);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
