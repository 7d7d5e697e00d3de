// The main list on a register of 100,000 documents: the grid reads only the rows it
// shows, yet ticks, tick-all and the batch print of ticked documents behave as on a
// short list, and rows that vanish while the list is scrolled never show torn.
#include "lists/paged_rows.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "tests/output_print/print_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr int kGenerated = 100000;
constexpr int kFixtureRows = 12; // the list register's own documents, numbered 2026…, come first

// Documents 300000001 … 300100000, each titled by its own number, so a row whose cells
// come from two documents shows.
bool addGeneratedDocuments()
{
    Connection db;
    if (!RecordStore::connect(db))
        return false;
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,来文单位,来文标题,处理状态) "
        "SELECT CAST(300000000+i AS TEXT), 'admin', '2026-05-01 00:00:00', '来文单位', "
        "'标题' || CAST(300000000+i AS TEXT), '已签拟办' FROM n").arg(kGenerated);
    return db.begin() && db.engine()->run(sql) && db.commit();
}

QString generatedAt(int row) { return QString::number(300000000 + row - kFixtureRows + 1); }

QAction *toolbarAction(MainWindow &w, const QString &text)
{
    for (QAction *a : Main::toolbar(w)->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void tick(Grid *grid, int row)
{
    QAbstractItemModel *m = grid->model();
    m->setData(m->index(row, m->columnCount() - 1), Qt::Checked, Qt::CheckStateRole);
}

// Shows rows far apart, so the pages read before are let go.
void scrollThroughTheList(Grid *grid)
{
    const GridModel *m = grid->grid();
    for (int row = 0; row < m->rowCount(); row += m->rowCount() / (PagedRows::kPagesKept + 5)) {
        grid->scrollTo(m->index(row, 1));
        QVERIFY(!m->cell(row, 1).isEmpty());
    }
}

} // namespace

class LongListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void rowsReadWhereTheyAreShown();
    void sortedByATextInTheMiddle();
    void ticksStayWithTheirDocuments();
    void tickAllMeansEveryRowOfTheView();
    void batchPrintOfRowsTickedInTheMiddle();
    void rowsThatVanishAreSkippedNeverTorn(); // changes the register: the last case

private:
    // The list's rows are counted apart from its first screen, and a text's order keys
    // computed apart when many are due: the cases wait until the list is in its order
    // and counted.
    void waitForTheCount()
    {
        QTRY_VERIFY_WITH_TIMEOUT(Main::透明标签_数据结果显示(*window_)->text().startsWith(QStringLiteral("当前共显示了")), 60000);
    }

    QTemporaryDir pdfs_;
    PrintFolder *folder_ = nullptr;
    PrintingServices *services_ = nullptr;
    MainWindow *window_ = nullptr;
};

// One register for every case; only the last case changes it.
void LongListTest::initTestCase()
{
    QVERIFY(pdfs_.isValid());
    folder_ = new PrintFolder;
    QVERIFY(addGeneratedDocuments());
}

void LongListTest::cleanupTestCase() { delete folder_; }

void LongListTest::init()
{
    services_ = new PrintingServices(pdfs_.path());
    services_->onModal = signInAsAdmin;
    resetSession();
    window_ = new MainWindow;
    QVERIFY(window_->startUp());
    Main::viewTabs(*window_)->setCurrentIndex(0); // 全部文件, by 登记号
    waitForTheCount();
    Main::documentGrid(*window_)->resize(1064, 376);
}

void LongListTest::cleanup()
{
    delete window_;
    delete services_;
}

void LongListTest::rowsReadWhereTheyAreShown()
{
    Grid *grid = Main::documentGrid(*window_);
    const GridModel *m = grid->grid();
    QCOMPARE(m->rowCount(), kGenerated + kFixtureRows);
    QCOMPARE(Main::透明标签_数据结果显示(*window_)->text(), QStringLiteral("当前共显示了 100012 条记录"));
    const int middle = kFixtureRows + kGenerated / 2;
    grid->scrollTo(m->index(middle, 1));
    QCOMPARE(m->cell(middle, 0), QString::number(middle + 1));
    QCOMPARE(m->cell(middle, 1), generatedAt(middle));
    QCOMPARE(m->cell(middle, 5), QStringLiteral("标题") + generatedAt(middle));
    QCOMPARE(m->cell(m->rowCount() - 1, 1), QStringLiteral("300100000"));
    QCOMPARE(m->cell(0, 1), QStringLiteral("202600001"));
    // The cursor selects what it stands on, wherever that is.
    grid->setCurrentIndex(m->index(middle + 3, 2));
    QCOMPARE(window_->currentDocument(), generatedAt(middle + 3));
}

// Sorted by 来文标题 the list is read in the order of the titles' keys: the generated
// documents, titled by their numbers, come one after another across windows, each row
// whole.
void LongListTest::sortedByATextInTheMiddle()
{
    Grid *grid = Main::documentGrid(*window_);
    Main::组合框_排序字段(*window_)->setCurrentText(QStringLiteral("来文标题"));
    waitForTheCount();
    const GridModel *m = grid->grid();
    QCOMPARE(m->rowCount(), kGenerated + kFixtureRows);
    const int middle = kFixtureRows + kGenerated / 2;
    grid->scrollTo(m->index(middle, 1));
    for (int row = middle - 150; row < middle + 150; ++row) {
        const qlonglong number = m->cell(row, 1).toLongLong();
        QVERIFY2(number > 300000000, qPrintable(m->cell(row, 1)));
        QCOMPARE(m->cell(row, 5), QStringLiteral("标题") + m->cell(row, 1));
        QCOMPARE(m->cell(row + 1, 1).toLongLong(), number + 1);
    }
}

void LongListTest::ticksStayWithTheirDocuments()
{
    Grid *grid = Main::documentGrid(*window_);
    const int middle = kFixtureRows + kGenerated / 2;
    grid->scrollTo(grid->model()->index(middle, 1));
    tick(grid, middle + 7);
    tick(grid, middle);
    tick(grid, 2);
    scrollThroughTheList(grid);
    const GridModel *m = grid->grid();
    QVERIFY(m->isTicked(middle));
    QVERIFY(m->isTicked(middle + 7));
    QVERIFY(!m->isTicked(middle + 1));
    QCOMPARE(m->data(m->index(middle, m->columnCount() - 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(window_->tickedDocuments(),
             (QStringList{QStringLiteral("202600003"), generatedAt(middle), generatedAt(middle + 7)}));
    // A load starts without ticks.
    window_->reloadView();
    waitForTheCount();
    QVERIFY(window_->tickedDocuments().isEmpty());
    QVERIFY(!grid->grid()->isTicked(middle));
}

void LongListTest::tickAllMeansEveryRowOfTheView()
{
    Grid *grid = Main::documentGrid(*window_);
    const int middle = kFixtureRows + kGenerated / 2;
    grid->scrollTo(grid->model()->index(middle, 1));
    Main::按钮_执行全选(*window_)->click();
    QVERIFY(grid->grid()->isTicked(0));
    QVERIFY(grid->grid()->isTicked(grid->grid()->rowCount() - 1));
    // One untick by hand in the middle; the rest of the view stays ticked.
    grid->model()->setData(grid->model()->index(middle, grid->model()->columnCount() - 1), Qt::Unchecked,
                           Qt::CheckStateRole);
    scrollThroughTheList(grid);
    const QStringList ticked = window_->tickedDocuments();
    QCOMPARE(ticked.size(), kGenerated + kFixtureRows - 1);
    QCOMPARE(ticked.first(), QStringLiteral("202600001"));
    QCOMPARE(ticked.last(), QStringLiteral("300100000"));
    QVERIFY(!ticked.contains(generatedAt(middle)));
    QCOMPARE(ticked.value(middle), generatedAt(middle + 1));
    Main::按钮_清除全选(*window_)->click();
    QVERIFY(window_->tickedDocuments().isEmpty());
    QVERIFY(!grid->grid()->isTicked(middle + 1));
}

void LongListTest::batchPrintOfRowsTickedInTheMiddle()
{
    Grid *grid = Main::documentGrid(*window_);
    const int middle = kFixtureRows + kGenerated / 2;
    grid->scrollTo(grid->model()->index(middle, 1));
    grid->setCurrentIndex(grid->model()->index(middle, 1));
    for (int row : {middle + 2, middle, middle + 1})
        tick(grid, row);
    toolbarAction(*window_, QStringLiteral("打印传阅单"))->trigger();
    QStringList printed;
    for (const PrintedJob &job : services_->direct)
        printed << job.texts.value(QStringLiteral("收文编号"));
    QCOMPARE(printed, (QStringList{generatedAt(middle), generatedAt(middle + 1), generatedAt(middle + 2)}));
    QVERIFY(services_->previews.isEmpty());
    QCOMPARE(services_->messages.size(), 1); // the batch question only
}

void LongListTest::rowsThatVanishAreSkippedNeverTorn()
{
    Grid *grid = Main::documentGrid(*window_);
    const GridModel *m = grid->grid();
    const int middle = kFixtureRows + kGenerated / 2;
    {
        // Another workstation deletes ten documents the list has not shown yet.
        Connection other;
        QVERIFY(RecordStore::connect(other));
        QVERIFY(other.execute(QStringLiteral("delete * from 收文登记表 where 登记号>='%1' AND 登记号<='%2'")
                                  .arg(generatedAt(middle), generatedAt(middle + 9))));
    }
    grid->scrollTo(m->index(middle, 1));
    QCOMPARE(m->rowCount(), kGenerated + kFixtureRows); // counted before the deletion
    for (int row = middle - 5; row < middle + 5; ++row) {
        const QString number = m->cell(row, 1);
        QCOMPARE(m->cell(row, 5), QStringLiteral("标题") + number); // whole rows only
    }
    QCOMPARE(m->cell(middle - 1, 1), generatedAt(middle - 1));
    QCOMPARE(m->cell(middle, 1), generatedAt(middle + 10)); // the vanished ones are skipped
    // The last rows counted are no longer there: they show empty, and nothing breaks.
    QVERIFY(m->cell(m->rowCount() - 1, 1).isEmpty());
    QVERIFY(m->cell(m->rowCount() - 1, 5).isEmpty());
    tick(grid, m->rowCount() - 1);
    QVERIFY(!m->isTicked(m->rowCount() - 1));
    // The next load counts again.
    window_->reloadView();
    waitForTheCount();
    QCOMPARE(grid->grid()->rowCount(), kGenerated + kFixtureRows - 10);
    QCOMPARE(Main::透明标签_数据结果显示(*window_)->text(), QStringLiteral("当前共显示了 100002 条记录"));
}

QTEST_MAIN(LongListTest)
#include "tst_long_list.moc"
