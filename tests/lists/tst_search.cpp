// The search panel, driven through the main window's own buttons and boxes.
#include "platform/grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

namespace {

// The prefix is fixed and the argument is padded to five digits, so 3 becomes 202600003. The order
// given is kept, and comparisons with shown() depend on it.
QStringList numbers(std::initializer_list<int> tails)
{
    QStringList n;
    for (int t : tails)
        n << QStringLiteral("2026%1").arg(t, 5, 10, QLatin1Char('0'));
    return n;
}

} // namespace

// Each test function and data row gets its own services, program folder and main window from
// init(), so no search, sort order or message carries over. A test fills the boxes, clicks a
// button, and then reads the outcome from the grid through shown(), from the window's list state,
// or from the messages services_ collected.
class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searches_data();
    void searches();
    void filterStaysUntilCleared();
    void refusedSearchesChangeNothing_data();
    void refusedSearchesChangeNothing();
    void startAfterEndListsNothing();
    void literalKeywords_data();
    void literalKeywords();
    void pickingADateWritesDateText();

private:
    QStringList shown() const;
    void click(QPushButton *b) { b->click(); }

    FakeServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
    MainWindow *w_ = nullptr;
};

void SearchTest::init()
{
    services_ = new FakeServices;
    folder_ = new ProgramFolder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    resetSession();
    w_ = new MainWindow;
    // The handler is set before startUp() runs, so that a modal window opened there is answered by
    // signInAsAdmin instead of waiting for a user.
    services_->onModal = signInAsAdmin;
    QVERIFY(w_->startUp());
}

void SearchTest::cleanup()
{
    // Reverse order of creation: the window goes first, while the folder and services it was
    // started with still exist.
    delete w_;
    delete folder_;
    delete services_;
}

// Reads column 1, the 登记号, from top to bottom. The result keeps the display order, so a QCOMPARE
// against it checks the sorting as well as the selection.
QStringList SearchTest::shown() const
{
    QStringList n;
    const GridModel *m = Main::documentGrid(*w_)->grid();
    for (int r = 0; r < m->rowCount(); ++r)
        n << m->cell(r, 1);
    return n;
}

// In each view the "both" row is the overlap of the keyword and range rows: {1, 3, 4, 7, 8} and
// {1, 2, 3, 5, 7, 8, 10, 12} share {1, 3, 7, 8}. The button column holds object names, which
// searches() looks up, so they must match the window's exactly.
void SearchTest::searches_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    // Keyword 通知 in 来文标题; 来文时间 from 2026年1月1日 to 2026年3月1日.
    const QString kw = QStringLiteral("按钮_关键词查询"), range = QStringLiteral("按钮_时段查询"),
                  both = QStringLiteral("按钮_时段查询1"), clear = QStringLiteral("按钮_清除查询");
    QTest::newRow("all, keyword") << 0 << kw << numbers({1, 3, 4, 7, 8});
    QTest::newRow("all, range") << 0 << range << numbers({1, 2, 3, 5, 7, 8, 10, 12});
    QTest::newRow("all, both") << 0 << both << numbers({1, 3, 7, 8});
    QTest::newRow("all, cleared") << 0 << clear << numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    QTest::newRow("new, keyword") << 1 << kw << numbers({1});
    QTest::newRow("new, range") << 1 << range << numbers({1, 2});
    QTest::newRow("new, both") << 1 << both << numbers({1});
    QTest::newRow("new, cleared") << 1 << clear << numbers({1, 2});
    QTest::newRow("in circulation, keyword") << 3 << kw << numbers({4});
    QTest::newRow("in circulation, range") << 3 << range << numbers({12});
    QTest::newRow("in circulation, both") << 3 << both << QStringList();
    QTest::newRow("in circulation, cleared") << 3 << clear << numbers({4, 12});
    QTest::newRow("archived, keyword") << 5 << kw << numbers({8});
    QTest::newRow("archived, range") << 5 << range << numbers({8});
    QTest::newRow("archived, both") << 5 << both << numbers({8});
    QTest::newRow("archived, cleared") << 5 << clear << numbers({8, 9});
}

void SearchTest::searches()
{
    QFETCH(int, view);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    Main::viewTabs(*w_)->setCurrentIndex(view);
    // All three boxes are filled for every row, so the button alone decides which conditions
    // count. The clear button must list the whole view although the boxes were filled.
    Main::编辑框_关键词(*w_)->setText(QStringLiteral("通知"));
    Main::编辑框_起始日期(*w_)->setText(QStringLiteral("2026年1月1日"));
    Main::编辑框_终止日期(*w_)->setText(QStringLiteral("2026年3月1日"));
    w_->findChild<QPushButton *>(button)->click();
    QCOMPARE(shown(), expected);
    QVERIFY(services_->messages.isEmpty());
    QCOMPARE(Main::透明标签_数据结果显示(*w_)->text(), QStringLiteral("当前共显示了 %1 条记录").arg(expected.size()));
}

void SearchTest::filterStaysUntilCleared()
{
    Main::viewTabs(*w_)->setCurrentIndex(0);
    Main::编辑框_关键词(*w_)->setText(QStringLiteral("通知"));
    click(Main::按钮_关键词查询(*w_));
    // The tab change searches the column the box shows now, with the keyword fixed
    // when the search was started.
    Main::编辑框_关键词(*w_)->setText(QStringLiteral("别的"));
    Main::viewTabs(*w_)->setCurrentIndex(5);
    QCOMPARE(shown(), numbers({8}));
    Main::组合框_排序方式(*w_)->setCurrentText(QStringLiteral("倒序"));
    QCOMPARE(shown(), numbers({8}));
    w_->refresh();
    QCOMPARE(shown(), numbers({8}));
    Main::组合框_查询字段(*w_)->setCurrentText(QStringLiteral("来文字号"));
    QCOMPARE(shown(), numbers({8})); // nothing reloads until the next load
    Main::viewTabs(*w_)->setCurrentIndex(0);
    // This tab change is the next load: it looks for the fixed keyword 通知 in 来文字号, and no document
    // has it there.
    QCOMPARE(shown(), QStringList());
    click(Main::按钮_清除查询(*w_));
    QCOMPARE(w_->currentList().mode, ListSearch::None);
    QCOMPARE(shown().size(), 12);
    QCOMPARE(shown().first(), QStringLiteral("202600012")); // still descending
    QCOMPARE(Main::编辑框_关键词(*w_)->text(), QStringLiteral("别的"));
}

// The row "both, no keyword" leaves the dates empty too, which pins the order of the checks: the
// keyword is asked for first, and only one message comes.
void SearchTest::refusedSearchesChangeNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    const QString noKeyword = QStringLiteral("请输入查询关键词！"), noDates = QStringLiteral("请选择好起始日期、截止日期！");
    QTest::newRow("keyword, none typed") << "按钮_关键词查询" << "" << "2026年1月1日" << "2026年3月1日" << noKeyword;
    QTest::newRow("range, no start") << "按钮_时段查询" << "通知" << "" << "2026年3月1日" << noDates;
    QTest::newRow("range, no end") << "按钮_时段查询" << "通知" << "2026年1月1日" << "" << noDates;
    QTest::newRow("both, no keyword") << "按钮_时段查询1" << "" << "" << "" << noKeyword;
    QTest::newRow("both, no end") << "按钮_时段查询1" << "通知" << "2026年1月1日" << "" << noDates;
}

void SearchTest::refusedSearchesChangeNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, keyword);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    Main::viewTabs(*w_)->setCurrentIndex(0);
    // A valid search comes first so that there is a state to preserve. 报告 finds document 2, and
    // after the refusal the mode, the query and the rows must still be those of this search,
    // whatever the boxes hold by then.
    Main::编辑框_关键词(*w_)->setText(QStringLiteral("报告"));
    click(Main::按钮_关键词查询(*w_));
    const QString query = w_->currentListQuery();
    Main::编辑框_关键词(*w_)->setText(keyword);
    Main::编辑框_起始日期(*w_)->setText(start);
    Main::编辑框_终止日期(*w_)->setText(end);
    w_->findChild<QPushButton *>(button)->click();
    QCOMPARE(services_->texts(), QStringList{message});
    QCOMPARE(services_->messages[0].title, QStringLiteral("信息："));
    QCOMPARE(w_->currentList().mode, ListSearch::Keyword);
    QCOMPARE(w_->currentListQuery(), query);
    QCOMPARE(shown(), numbers({2}));
}

void SearchTest::startAfterEndListsNothing()
{
    Main::viewTabs(*w_)->setCurrentIndex(0);
    Main::编辑框_起始日期(*w_)->setText(QStringLiteral("2026年3月1日"));
    Main::编辑框_终止日期(*w_)->setText(QStringLiteral("2026年1月1日"));
    click(Main::按钮_时段查询(*w_));
    QCOMPARE(shown(), QStringList());
    // The reversed range is run as it stands, neither refused nor swapped: the query holds both
    // bounds, which no date can meet at once. It also shows the date form, 2026年3月1日 becoming
    // #2026-3-1# without padding.
    QVERIFY(w_->currentListQuery().contains(QStringLiteral("来文时间>=#2026-3-1# AND 来文时间<=#2026-1-1#")));
}

// These characters have a meaning in SQL text or LIKE patterns. Taken as a wildcard, the percent
// sign would list all 12 documents instead of just document 2, and a bare quote would end the
// string literal early.
void SearchTest::literalKeywords_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bracket") << "来文字号" << "[2026]" << numbers({1});
    QTest::newRow("single quote") << "来文标题" << "'s note" << numbers({10});
    QTest::newRow("percent") << "来文标题" << "%" << numbers({2});
    QTest::newRow("underscore") << "来文字号" << "_" << numbers({3});
}

void SearchTest::literalKeywords()
{
    QFETCH(QString, column);
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    Main::viewTabs(*w_)->setCurrentIndex(0);
    Main::组合框_查询字段(*w_)->setCurrentText(column);
    Main::编辑框_关键词(*w_)->setText(keyword);
    click(Main::按钮_关键词查询(*w_));
    QCOMPARE(shown(), expected);
}

void SearchTest::pickingADateWritesDateText()
{
    const QString before = w_->currentListQuery();
    Main::日期框_起始日期(*w_)->setDate(QDate(2024, 3, 7));
    QCOMPARE(Main::编辑框_起始日期(*w_)->text(), QStringLiteral("2024年3月7日"));
    QCOMPARE(w_->currentListQuery(), before); // picking loads nothing
    // A range search needs both dates, so the end is typed here while the start remains the picked
    // one. The query then shows that the picked date reached the search.
    Main::编辑框_终止日期(*w_)->setText(QStringLiteral("2026年12月31日"));
    Main::viewTabs(*w_)->setCurrentIndex(0);
    click(Main::按钮_时段查询(*w_));
    QVERIFY(w_->currentListQuery().contains(QStringLiteral(">=#2024-3-7#")));
}

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
