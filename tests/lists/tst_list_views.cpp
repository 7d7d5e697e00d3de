// The six list views: what they return from a small register, in which order, the
// grid they fill and the status line; and, for the list report that reuses it, the
// text of each view's statement with every filter in force.
#include "lists/fill_grid.h"
#include "lists/list_count.h"
#include "lists/list_loader.h"
#include "lists/list_queries.h"
#include "lists/paged_rows.h"
#include "lists/text_rows.h"
#include "platform/grid.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/row_stream.h"
#include "records/text/sql_text.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The search panel of every case: keyword 通知 in 来文标题, 来文时间 from 2026-1-1 to
// 2026-3-1, sorted by 登记号 ascending.
const QString Sort = QStringLiteral("登记号"), Kcol = QStringLiteral("来文标题"), Kw = QStringLiteral("通知"),
              Dcol = QStringLiteral("来文时间");

QStringList titlesOf(const GridModel *m)
{
    QStringList t;
    for (int c = 0; c < m->columnCount(); ++c)
        t << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return t;
}

QStringList column(const GridModel *m, int c)
{
    QStringList v;
    for (int r = 0; r < m->rowCount(); ++r)
        v << m->cell(r, c);
    return v;
}

QStringList numbers(std::initializer_list<int> tails)
{
    QStringList n;
    for (int t : tails)
        n << QStringLiteral("2026%1").arg(t, 5, 10, QLatin1Char('0'));
    return n;
}

} // namespace

// Started with VELMORA_TEST_ENGINE=server (ctest runs it both ways), every case runs
// on a private PostgreSQL server instead of the embedded file, with the same
// expected rows in the same order.
class ListViewsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void queryAndRows_data();
    void queryAndRows();
    void wholeFirstRowOfEachView_data();
    void wholeFirstRowOfEachView();
    void statementWithEveryFilter_data();
    void statementWithEveryFilter();
    void circulationColumns();
    void datesShowEmpty();
    void orderFollowsCodePage936();
    void registerNumbersBeyondAsciiFollowCodePage936();
    void descendingOrder();
    void keywordsAreLiteral_data();
    void keywordsAreLiteral();
    void columnNotInTableGivesEmptyList();
    void columnNotOfferedNeverRuns();
    void emptyViewShowsTitleRowOnly();
    void listsAroundAPageAreCountedWhole_data();
    void listsAroundAPageAreCountedWhole();
    void newerListSupersedesAnOlderCount();
    void printedAndExportedRowsReadTheViewAgain_data();
    void printedAndExportedRowsReadTheViewAgain();
    void printedRowsLetTheRegisterGoWhenIdle();
    void columnWidths_data();
    void columnWidths();
    void dateBoundsComeFromTheBoxes();

private:
    void loadView(int view, const ListLoader::Panel &panel, ListCount *count = nullptr);
    // The text of the list shown, empty when the list names a column not offered.
    QString shownQuery() const { return ListQueries::namesAreOffered(list_) ? ListQueries::text(list_) : QString(); }
    ListLoader::Panel panel() const { return {Sort, Kcol, Dcol, QStringLiteral("2026年1月1日"), QStringLiteral("2026年3月1日")}; }

    FakeServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
    Connection *db_ = nullptr;
    Grid *grid_ = nullptr;
    QLabel *status_ = nullptr;
    ListRequest list_; // the list asked for and shown, as the main window keeps it
};

void ListViewsTest::init()
{
    services_ = new FakeServices;
    folder_ = new ProgramFolder;
    db_ = new Connection;
    QVERIFY(RecordStore::connect(*db_));
    writeListFixture(*db_);
    if (testsOnServer()) { // the rows went to the server, not into the program folder's file
        Connection file;
        QVERIFY(file.connect(folder_->databasePath(), Settings::databasePassword()));
        Recordset documents;
        documents.bind(&file);
        documents.open(QStringLiteral("select * from 收文登记表"));
        QCOMPARE(documents.recordCount(), 0);
    }
    grid_ = new Grid;
    grid_->resize(1064, 376);
    status_ = new QLabel;
    resetSession();
    list_ = {};
    list_.direction = QStringLiteral("ASC");
}

void ListViewsTest::cleanup()
{
    delete status_;
    delete grid_;
    delete db_;
    delete folder_;
    delete services_;
}

void ListViewsTest::loadView(int view, const ListLoader::Panel &panel, ListCount *count)
{
    list_.view = view;
    ListLoader::load(list_, panel, *db_, grid_, status_, count);
}

void ListViewsTest::queryAndRows_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    const QList<QList<QStringList>> rows = {
        {numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), numbers({1, 3, 4, 7, 8}), numbers({1, 2, 3, 5, 7, 8, 10, 12}), numbers({1, 3, 7, 8})},
        {numbers({1, 2}), numbers({1}), numbers({1, 2}), numbers({1})},
        {numbers({3, 11}), numbers({3}), numbers({3}), numbers({3})},
        {numbers({4, 12}), numbers({4}), numbers({12}), {}},
        {numbers({6, 7}), numbers({7}), numbers({7}), numbers({7})},
        {numbers({8, 9}), numbers({8}), numbers({8}), numbers({8})},
    };
    for (int view = 0; view < 6; ++view)
        for (int mode = 0; mode < 4; ++mode)
            QTest::addRow("view %d mode %d", view, mode) << view << mode << rows[view][mode];
}

void ListViewsTest::queryAndRows()
{
    QFETCH(int, view);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    list_.mode = ListSearch(mode);
    list_.keyword = SqlText::escapeKeyword(Kw);

    loadView(view, panel());

    QCOMPARE(column(grid_->grid(), 1), expected);
    QCOMPARE(status_->text(), QStringLiteral("当前共显示了 %1 条记录").arg(expected.size()));
    QStringList rowNumbers;
    for (int r = 1; r <= expected.size(); ++r)
        rowNumbers << QString::number(r);
    QCOMPARE(column(grid_->grid(), 0), rowNumbers);
    const QStringList views[] = {
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "份数", "页数", "秘级", "缓急程度", "处理状态", "选择"},
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "份数", "页数", "秘级", "缓急程度", "选择"},
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "份数", "页数", "秘级", "缓急程度", "选择"},
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "传阅时间", "当前阅文人", "选择"},
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "最后传阅时间", "最后阅文人", "传阅人数", "选择"},
        {"序号", "登记号", "来文时间", "来文单位", "来文字号", "来文标题", "份数", "页数", "秘级", "缓急程度", "存档时间", "存档编号", "存档位置", "存档人", "选择"},
    };
    QCOMPARE(titlesOf(grid_->grid()), views[view]);
    for (int r = 0; r < grid_->grid()->rowCount(); ++r)
        QVERIFY(!grid_->grid()->isTicked(r));
}

// Every column of the first row, as the grid shows it, with no filter.
void ListViewsTest::wholeFirstRowOfEachView_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("row");
    QTest::newRow("all documents") << 0 << "1|202600001|2026年1月5日|北京市财政局|京财[2026]1号|关于预算编制的通知|2|10|秘密|加急|新登记|";
    QTest::newRow("newly registered") << 1 << "1|202600001|2026年1月5日|北京市财政局|京财[2026]1号|关于预算编制的通知|2|10|秘密|加急|";
    QTest::newRow("opinion signed") << 2 << "1|202600003|2026年3月1日|长沙市人民政府|长政_7号|会议通知|1|1|明电|平急|";
    QTest::newRow("in circulation: the latest hand-over") << 3 << "1|202600004|2026年3月2日|东莞市档案馆|东档3号|关于传阅的通知|2026年3月4日10时30分|王五|";
    QTest::newRow("circulation ended: latest hand-over and readers") << 4 << "1|202600006|2025年12月31日|福州市统计局|福统9号|年度总结|2026年1月11日8时15分|读者10|10|";
    QTest::newRow("archived") << 5 << "1|202600008|2026年2月1日|海口市商务局|海商4号|存档通知|1|1|明电|平急|2026年4月1日|DA-001|一号柜|admin|";
}

void ListViewsTest::wholeFirstRowOfEachView()
{
    QFETCH(int, view);
    QFETCH(QString, row);
    loadView(view, panel());
    QStringList cells;
    for (int c = 0; c < grid_->grid()->columnCount(); ++c)
        cells << grid_->grid()->cell(0, c);
    QCOMPARE(cells.join(QLatin1Char('|')), row);
}

// The statement the list report rewrites, as written out for each view: keyword and
// date range in force, sorted by 登记号 ascending.
void ListViewsTest::statementWithEveryFilter_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("statement");
    QTest::newRow("all documents") << 0 << "select 登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度,处理状态 from 收文登记表 where 来文标题 like '%通知%' AND 来文时间>=#2026-1-1# AND 来文时间<=#2026-3-1# ORDER BY 登记号 ASC";
    QTest::newRow("newly registered: no blank before the pattern") << 1 << "select 登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度 from 收文登记表 where 处理状态='新登记' AND 来文标题 like'%通知%' AND 来文时间>=#2026-1-1# AND 来文时间<=#2026-3-1# ORDER BY 登记号 ASC";
    QTest::newRow("opinion signed") << 2 << "select 登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度 from 收文登记表 where 处理状态='已签拟办' AND 来文标题 like '%通知%' AND 来文时间>=#2026-1-1# AND 来文时间<=#2026-3-1# ORDER BY 登记号 ASC";
    QTest::newRow("in circulation") << 3 << "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间,B.阅文人员 as 当前阅文人 from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='传阅中' AND A.来文标题 like '%通知%' AND (A.来文时间>=#2026-1-1# AND A.来文时间<=#2026-3-1#) AND B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号) ORDER BY A.登记号 ASC";
    QTest::newRow("circulation ended") << 4 << "select A.登记号,A.来文时间,A.来文单位,A.来文字号,A.来文标题,B.传阅时间 as 最后传阅时间,B.阅文人员 as 最后阅文人,(select count(阅文人员) from 传阅登记表 where 登记号=A.登记号) as 传阅人数 from 收文登记表 as A,传阅登记表 as B WHERE A.登记号=B.登记号 AND A.处理状态='传阅结束' AND A.来文标题 like '%通知%' AND (A.来文时间>=#2026-1-1# AND A.来文时间<=#2026-3-1#) AND B.记录顺序=(select max(C.记录顺序) from 传阅登记表 as C WHERE C.登记号=A.登记号) ORDER BY A.登记号 ASC";
    QTest::newRow("archived") << 5 << "select 登记号,来文时间,来文单位,来文字号,来文标题,来文份数 as 份数,来文页数 as 页数,秘级,缓急程度,存档时间,存档编号,存档位置,存档人 from 收文登记表 where 处理状态='已存档' AND 来文标题 like '%通知%' AND 来文时间>=#2026-1-1# AND 来文时间<=#2026-3-1# ORDER BY 登记号 ASC";
}

void ListViewsTest::statementWithEveryFilter()
{
    QFETCH(int, view);
    QFETCH(QString, statement);
    list_.mode = ListSearch::KeywordAndDateRange;
    list_.keyword = SqlText::escapeKeyword(Kw);
    loadView(view, panel());
    QCOMPARE(shownQuery(), statement);
}

void ListViewsTest::circulationColumns()
{
    loadView(ListQueries::InCirculation, panel());
    const GridModel *m = grid_->grid();
    QCOMPARE(column(m, 7), (QStringList{QStringLiteral("王五"), QStringLiteral("钱七")}));
    QCOMPARE(m->cell(0, 6), QStringLiteral("2026年3月4日10时30分"));

    loadView(ListQueries::CirculationEnded, panel());
    // The latest hand-over is the one added last, even with ten of them ("10" < "2" as
    // text); a hand-over without a reader is not counted.
    QCOMPARE(column(m, 7), (QStringList{QStringLiteral("读者10"), QStringLiteral("赵六")}));
    QCOMPARE(column(m, 8), (QStringList{QStringLiteral("10"), QStringLiteral("2")}));
    QCOMPARE(m->cell(1, 6), QStringLiteral("2026年1月4日14时5分"));
}

void ListViewsTest::datesShowEmpty()
{
    loadView(ListQueries::Archived, panel());
    const GridModel *m = grid_->grid();
    QCOMPARE(column(m, 2), (QStringList{QStringLiteral("2026年2月1日"), QString()}));
    QCOMPARE(m->cell(0, 10), QStringLiteral("2026年4月1日"));
    QCOMPARE(column(m, 6), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
}

void ListViewsTest::orderFollowsCodePage936()
{
    // 安 (an) comes before 北 (bei) in code page 936, after it in Unicode.
    loadView(ListQueries::NewlyRegistered, {QStringLiteral("来文单位"), Kcol, Dcol, {}, {}});
    QCOMPARE(column(grid_->grid(), 3), (QStringList{QStringLiteral("安徽省教育厅"), QStringLiteral("北京市财政局")}));
}

// Register numbers sort by their bytes, which an index gives, only while all of them
// are plain ASCII; one beyond it puts the list back into code page 936 order.
void ListViewsTest::registerNumbersBeyondAsciiFollowCodePage936()
{
    loadView(ListQueries::NewlyRegistered, panel());
    QCOMPARE(column(grid_->grid(), 1), numbers({1, 2}));
    // 阿 (a) comes before 张 (zhang) in code page 936, after it in Unicode.
    for (const QString &n : {QStringLiteral("张001"), QStringLiteral("B01"), QStringLiteral("阿001")})
        addDocument(*db_, {n, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("单位"),
                           QStringLiteral("字号"), QStringLiteral("标题")});
    for (const QString &direction : {QStringLiteral("ASC"), QStringLiteral("DESC")}) {
        list_.direction = direction;
        loadView(ListQueries::NewlyRegistered, panel());
        QStringList expected = numbers({1, 2}) + QStringList{QStringLiteral("B01"), QStringLiteral("阿001"), QStringLiteral("张001")};
        if (direction == QLatin1String("DESC"))
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(column(grid_->grid(), 1), expected);
    }
}

void ListViewsTest::descendingOrder()
{
    list_.direction = QStringLiteral("DESC");
    loadView(ListQueries::CirculationEnded, panel());
    QCOMPARE(column(grid_->grid(), 1), numbers({7, 6}));
    QVERIFY(shownQuery().endsWith(QStringLiteral("ORDER BY A.登记号 DESC")));
}

void ListViewsTest::keywordsAreLiteral_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("keywordColumn");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("percent sign") << "%" << "来文标题" << numbers({2});
    QTest::newRow("underscore") << "_" << "来文字号" << numbers({3});
    QTest::newRow("bracket") << "[" << "来文字号" << numbers({1});
    QTest::newRow("single quote") << "O'Brien" << "来文标题" << numbers({10});
    QTest::newRow("quote that would end the text") << "' or '1'='1" << "来文标题" << QStringList();
    QTest::newRow("plain") << "通知" << "来文标题" << numbers({1, 3, 4, 7, 8});
}

void ListViewsTest::keywordsAreLiteral()
{
    QFETCH(QString, keyword);
    QFETCH(QString, keywordColumn);
    QFETCH(QStringList, expected);
    list_.mode = ListSearch::Keyword;
    list_.keyword = SqlText::escapeKeyword(keyword);
    loadView(ListQueries::AllDocuments, {Sort, keywordColumn, Dcol, {}, {}});
    QCOMPARE(column(grid_->grid(), 1), expected);
}

void ListViewsTest::columnNotInTableGivesEmptyList()
{
    // 传阅时间 is offered for sorting but only the hand-overs have it.
    for (int view = 0; view < ListQueries::kViewCount; ++view) {
        loadView(view, {QStringLiteral("传阅时间"), Kcol, Dcol, {}, {}});
        QCOMPARE(grid_->grid()->rowCount(), 0);
        QCOMPARE(status_->text(), QStringLiteral("当前共显示了 0 条记录"));
        QVERIFY(shownQuery().contains(QStringLiteral("传阅时间 ASC")));
    }
}

void ListViewsTest::columnNotOfferedNeverRuns()
{
    loadView(ListQueries::AllDocuments, {QStringLiteral("登记号; delete from 收文登记表"), Kcol, Dcol, {}, {}});
    QCOMPARE(grid_->grid()->rowCount(), 0);
    QCOMPARE(status_->text(), QStringLiteral("当前共显示了 0 条记录"));
    QVERIFY(shownQuery().isEmpty());
    loadView(ListQueries::AllDocuments, panel());
    QCOMPARE(grid_->grid()->rowCount(), 12);
}

void ListViewsTest::emptyViewShowsTitleRowOnly()
{
    list_.mode = ListSearch::KeywordAndDateRange;
    list_.keyword = SqlText::escapeKeyword(Kw);
    loadView(ListQueries::InCirculation, panel());
    QCOMPARE(grid_->grid()->rowCount(), 0);
    QCOMPARE(titlesOf(grid_->grid()).last(), QStringLiteral("选择"));
    QCOMPARE(status_->text(), QStringLiteral("当前共显示了 0 条记录"));
    QVERIFY(!grid_->currentIndex().isValid());
}

// A list is counted whole whether it ends before its first page is full, fills it
// exactly or runs on past it; sorted by 来文标题 too, which the file may read by the
// list's size.
void ListViewsTest::listsAroundAPageAreCountedWhole_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("countApart");
    const int page = PagedRows::kPageRows;
    for (int n : {0, 1, page - 1, page, page + 1, 2 * page + 50})
        for (const char *sort : {"登记号", "来文标题"})
            for (bool apart : {false, true})
                QTest::addRow("%d documents by %s%s", n, sort, apart ? ", counted apart" : "")
                    << n << QString::fromUtf8(sort) << apart;
}

void ListViewsTest::listsAroundAPageAreCountedWhole()
{
    QFETCH(int, documents);
    QFETCH(QString, sort);
    QFETCH(bool, countApart);
    // Documents 300000001 … titled 页界 and their number, found by that keyword alone.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,来文单位,来文标题,处理状态) "
        "SELECT CAST(300000000+i AS TEXT), 'admin', '2026-05-01 00:00:00', '来文单位', "
        "'页界' || CAST(300000000+i AS TEXT), '已签拟办' FROM n").arg(documents);
    if (documents > 0)
        QVERIFY(db_->begin() && db_->engine()->run(sql) && db_->commit());
    list_.mode = ListSearch::Keyword;
    list_.keyword = SqlText::escapeKeyword(QStringLiteral("页界"));
    const ListLoader::Panel byKeyword{sort, Kcol, Dcol, QStringLiteral("2026年1月1日"), QStringLiteral("2026年3月1日")};
    ListCount count(grid_, status_);
    QSignalSpy counted(&count, &ListCount::counted);
    loadView(ListQueries::AllDocuments, byKeyword, countApart ? &count : nullptr);
    const GridModel *m = grid_->grid();
    // Counted apart, a list longer than its first page shows that page at once, and
    // says its rows are being counted, until the count arrives.
    if (count.waiting()) {
        QVERIFY(documents >= PagedRows::kPageRows);
        QCOMPARE(status_->text(), ListCount::countingText());
        QCOMPARE(m->rowCount(), PagedRows::kPageRows);
        QCOMPARE(m->cell(0, 1), QStringLiteral("300000001"));
        QVERIFY(counted.wait(20000));
    } else {
        // Counted at once: asked to, or a list within one page, or one the file reads by
        // its size (sorted by a text, through the order keys).
        QVERIFY(!countApart || documents < PagedRows::kPageRows || (sort != Sort && !testsOnServer()));
    }
    QCOMPARE(m->rowCount(), documents);
    QCOMPARE(status_->text(), QStringLiteral("当前共显示了 %1 条记录").arg(documents));
    if (documents > 0) {
        QCOMPARE(m->cell(0, 1), QStringLiteral("300000001"));
        QCOMPARE(m->cell(documents - 1, 1), QString::number(300000000 + documents));
    }
}

// A list shown supersedes the count of the one before: the count that ends after the
// list it belonged to left the grid is never shown. A count that fails shows no
// number, least of all 0, and leaves the list as it is.
void ListViewsTest::newerListSupersedesAnOlderCount()
{
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
        "INSERT INTO 收文登记表 (登记号,登记人,来文时间,来文单位,来文标题,处理状态) "
        "SELECT CAST(300000000+i AS TEXT), 'admin', '2026-05-01 00:00:00', '来文单位', '长列表', '已签拟办' FROM n");
    QVERIFY(db_->begin() && db_->engine()->run(sql) && db_->commit());
    ListCount count(grid_, status_);
    QSignalSpy counted(&count, &ListCount::counted);
    loadView(ListQueries::AllDocuments, panel(), &count);
    QVERIFY(count.waiting());
    // A short view before the long one's count is back: its own count stands.
    loadView(ListQueries::Archived, panel(), &count);
    QVERIFY(!count.waiting());
    const int archived = grid_->grid()->rowCount();
    const QString shown = status_->text();
    QCOMPARE(shown, ListLoader::statusText(archived));
    QTest::qWait(500);
    QCOMPARE(counted.count(), 0);
    QCOMPARE(grid_->grid()->rowCount(), archived);
    QCOMPARE(status_->text(), shown);
    // Two long lists in a row: the second's count is the one shown.
    loadView(ListQueries::AllDocuments, panel(), &count);
    loadView(ListQueries::OpinionSigned, panel(), &count);
    QVERIFY(counted.wait(20000));
    QCOMPARE(counted.count(), 1);
    QCOMPARE(status_->text(), ListLoader::statusText(grid_->grid()->rowCount()));
    QCOMPARE(grid_->grid()->rowCount(), RowStream::listCount(db_, list_));

    // A count the register refuses: a column no table has.
    ListRequest refused = list_;
    refused.mode = ListSearch::Keyword;
    refused.keywordColumn = QStringLiteral("没有这列");
    count.start(refused);
    QVERIFY(counted.wait(20000));
    QCOMPARE(status_->text(), ListCount::failedText());
    QCOMPARE(grid_->grid()->rowCount(), RowStream::listCount(db_, list_));
}

// The list report and the list export read the view again through its statement, not
// from the grid: what they read is what the grid shows, in any order of reading.
void ListViewsTest::printedAndExportedRowsReadTheViewAgain_data()
{
    QTest::addColumn<int>("view");
    for (int view = 0; view < ListQueries::kViewCount; ++view)
        QTest::addRow("%s", qPrintable(ListQueries::tabTexts()[view])) << view;
}

void ListViewsTest::printedAndExportedRowsReadTheViewAgain()
{
    QFETCH(int, view);
    loadView(view, panel());
    const GridModel *m = grid_->grid();
    const auto exported = listRows(*db_, list_);
    const auto printed = listFieldRows(list_);
    QString error;
    QVERIFY(exported->open(&error));
    QVERIFY(printed->open(&error));
    QCOMPARE(exported->fieldNames(), titlesOf(m));
    QCOMPARE(QStringList{QStringLiteral("序号")} + printed->fieldNames() + QStringList{QStringLiteral("选择")}, titlesOf(m));
    QCOMPARE(exported->rowCount(), m->rowCount());
    QCOMPARE(printed->rowCount(), m->rowCount());
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            QCOMPARE(exported->cell(r, c), m->cell(r, c));
    // Backwards, as a preview pages back: the statement starts over where it must.
    for (int r = m->rowCount() - 1; r >= 0; --r)
        for (int c = 1; c < m->columnCount() - 1; ++c)
            QCOMPARE(printed->cell(r, c - 1), m->cell(r, c));
}

// A list report stays open while the user looks at its preview; the register is not
// held meanwhile, so another window can save.
void ListViewsTest::printedRowsLetTheRegisterGoWhenIdle()
{
    loadView(ListQueries::AllDocuments, panel());
    const auto printed = listFieldRows(list_);
    QString error;
    QVERIFY(printed->open(&error));
    QCOMPARE(printed->cell(1, 0), QStringLiteral("202600002"));
    QCoreApplication::processEvents(); // the program waits for the user
    Connection other;
    QVERIFY(RecordStore::connect(other));
    QVERIFY(other.execute(QStringLiteral("delete * from 收文登记表 where 登记号='202600012'")));
    // Read on after the wait: from where it stood, with what the register now holds.
    QCOMPARE(printed->cell(2, 0), QStringLiteral("202600003"));
    QCOMPARE(printed->cell(11, 0), QString());
}

// The grid is 1064 px wide; the columns share the 1062 px inside its frame.
void ListViewsTest::columnWidths_data()
{
    const int inner = 1062;
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::newRow("all: the title takes what is left") << 0 << "来文标题" << inner - 735;
    QTest::newRow("all: row numbers") << 0 << "序号" << 30;
    QTest::newRow("all: tick column") << 0 << "选择" << 30;
    QTest::newRow("in circulation") << 3 << "来文标题" << inner - (30 + 75 + 90 + 150 + 140 + 160 + 65 + 30);
    QTest::newRow("circulation ended") << 4 << "来文标题" << inner - (30 + 75 + 90 + 150 + 140 + 160 + 65 + 55 + 30);
    // 存档时间 has a date's width, as 来文时间 has: four columns share.
    QTest::newRow("archived: four columns share") << 5 << "存档人" << (inner - (30 + 75 + 90 + 150 + 140 + 30 + 30 + 40 + 60 + 90 + 30)) / 4;
}

void ListViewsTest::columnWidths()
{
    QFETCH(int, view);
    QFETCH(QString, title);
    QFETCH(int, width);
    QCOMPARE(grid_->frameWidth(), 1);
    loadView(view, panel());
    const int c = titlesOf(grid_->grid()).indexOf(title);
    QVERIFY(c >= 0);
    QCOMPARE(grid_->columnWidth(c), width);
}

void ListViewsTest::dateBoundsComeFromTheBoxes()
{
    list_.mode = ListSearch::DateRange;
    loadView(ListQueries::AllDocuments, {Sort, Kcol, Dcol, QStringLiteral("2026年2月1日"), QStringLiteral("2026年02月10日")});
    QCOMPARE(list_.rangeStart, QStringLiteral("2026-2-1"));
    QCOMPARE(list_.rangeEnd, QStringLiteral("2026-2-10"));
    QCOMPARE(column(grid_->grid(), 1), numbers({2, 8}));
    // A start after the end lists nothing; text that is no date is the year 100.
    loadView(ListQueries::AllDocuments, {Sort, Kcol, Dcol, QStringLiteral("2026年3月1日"), QStringLiteral("2026年1月1日")});
    QCOMPARE(grid_->grid()->rowCount(), 0);
    loadView(ListQueries::AllDocuments, {Sort, Kcol, Dcol, QStringLiteral("不是日期"), QStringLiteral("2026年1月1日")});
    QCOMPARE(list_.rangeStart, QStringLiteral("100-1-1"));
    QCOMPARE(column(grid_->grid(), 1), numbers({6, 7, 9}));
}

QTEST_MAIN(ListViewsTest)
#include "tst_list_views.moc"
