// Every cell of the lists readable at the windows' opening sizes: the main window's
// six views, the overdue list and the counts of 收文统计, with the longest dates,
// times to the second, states, secrecy and urgency texts the program writes, and more
// rows than three digits number. A cell counts as cut when the grid would draw it
// elided: its text in the grid's font does not fit the cell less the margins the item
// delegate keeps.
#include "lists/list_queries.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/date_text.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "statistics/overdue_window.h"
#include "statistics/statistics_window.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QtTest>

namespace {

const QStringList kStates{QStringLiteral("新登记"), QStringLiteral("已签拟办"), QStringLiteral("传阅中"),
                          QStringLiteral("传阅结束"), QStringLiteral("已存档")};
const QStringList kSecrecy{QStringLiteral("明电"), QStringLiteral("秘密"), QStringLiteral("机密"), QStringLiteral("绝密")};
const QStringList kUrgency{QStringLiteral("平急"), QStringLiteral("加急"), QStringLiteral("特急"), QStringLiteral("特提")};
constexpr int kDocuments = 1200;
constexpr int kPerState = kDocuments / 5;

// Document i is in state i % 5, the k-th of its state (k = i / 5). Its date runs
// through every day of 2026 over the whole register; the first two and the last two of
// each state arrive on 12月31日 and 10月10日, so that each view begins and ends with
// the widest dates. Hand-overs are to the second, at 23:59:59 or 10:10:10.
QDate arrival(int i)
{
    const int k = i / 5;
    if (k == 0 || k == kPerState - 1)
        return QDate(2026, 12, 31);
    if (k == 1 || k == kPerState - 2)
        return QDate(2026, 10, 10);
    return QDate(2026, 1, 1).addDays(i % 365);
}

QTime handedAt(int i) { return (i / 5) % 2 == 0 ? QTime(23, 59, 59) : QTime(10, 10, 10); }

QString numberOf(int i) { return QStringLiteral("2026%1").arg(i + 1, 5, 10, QLatin1Char('0')); }

void writeRegister()
{
    Connection db;
    QVERIFY(RecordStore::connect(db));
    Recordset docs;
    docs.bind(&db);
    docs.open(QStringLiteral("select * from 收文登记表"));
    for (int i = 0; i < kDocuments; ++i) {
        const int k = i / 5;
        const QString state = kStates[i % 5];
        const QDateTime day = DateText::wallClock(arrival(i));
        docs.addNew();
        docs.setText("登记号", numberOf(i));
        docs.setText("登记人", QStringLiteral("admin"));
        docs.setDate("来文时间", day, true);
        docs.setDate("发文时间", day, true);
        docs.setText("来文单位", QStringLiteral("北京市财政局"));
        docs.setText("来文字号", QStringLiteral("京财[2026]%1号").arg(i + 1));
        docs.setText("来源途径", QStringLiteral("机要送达"));
        // Four digits of copies and pages at either end of every view.
        const bool atAnEnd = k < 2 || k >= kPerState - 2;
        docs.setInteger("来文份数", atAnEnd ? 9999 : k % 50 + 1);
        docs.setInteger("来文页数", atAnEnd ? 1000 + k : k % 90 + 1);
        docs.setText("秘级", kSecrecy[i % 4]);
        docs.setText("缓急程度", kUrgency[(i / 4) % 4]);
        // Free text is as long as it is written and may be cut where columns share;
        // a short title keeps the measure on the texts the program writes.
        docs.setText("来文标题", QStringLiteral("会议通知"));
        docs.setText("来文摘要", QStringLiteral("摘要"));
        docs.setText("处理状态", state);
        if (state == kStates[4]) {
            docs.setText("存档编号", QStringLiteral("DA-%1").arg(i + 1));
            docs.setText("存档位置", QStringLiteral("一号柜"));
            docs.setText("存档人", QStringLiteral("admin"));
            docs.setDate("存档时间", day, true);
        }
        docs.update();
    }
    docs.close();
    Recordset outs;
    outs.bind(&db);
    outs.open(QStringLiteral("select * from 传阅登记表"));
    for (int i = 0; i < kDocuments; ++i) {
        if (i % 5 != 2 && i % 5 != 3)
            continue;
        outs.addNew();
        outs.setText("登记号", numberOf(i));
        outs.setText("传阅序号", QStringLiteral("1"));
        outs.setDate("传阅时间", DateText::wallClock(arrival(i), handedAt(i)), false);
        outs.setText("阅文人员", i % 2 ? QStringLiteral("欧阳文华") : QStringLiteral("张三"));
        outs.setDate("返回时间", DateText::emptyDate(), false);
        outs.update();
    }
    outs.close();
}

struct Screen {
    QStringList cut;   // the cells drawn elided, described
    QSet<QString> texts; // every text shown
    int rows = 0;
};

// The rows the grid shows now, cell by cell, measured as the item delegate draws them.
Screen shownScreen(const Grid *grid)
{
    Screen s;
    const GridModel *m = grid->grid();
    const QFontMetrics metrics(grid->font());
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int first = grid->rowAt(0);
    int last = grid->rowAt(grid->viewport()->height() - 1);
    if (last < 0)
        last = m->rowCount() - 1;
    for (int r = first; r >= 0 && r <= last; ++r) {
        ++s.rows;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            s.texts.insert(text);
            const int room = grid->visualRect(i).width() - 2 * margin;
            if (metrics.elidedText(text, Qt::ElideRight, room) != text)
                s.cut << QStringLiteral("row %1, %2: \"%3\" needs %4 px, has %5")
                             .arg(r + 1)
                             .arg(m->title(c), text)
                             .arg(metrics.horizontalAdvance(text))
                             .arg(room);
        }
    }
    return s;
}

// The first screen and, scrolled to the end, the last: nothing cut in either. `where`
// names the grid in a failure.
void checkBothEnds(Grid *grid, const QString &where, QSet<QString> *shown)
{
    grid->scrollToTop();
    QCoreApplication::processEvents();
    const Screen top = shownScreen(grid);
    QVERIFY2(top.rows > 0, qPrintable(where));
    QVERIFY2(top.cut.isEmpty(), qPrintable(where + QStringLiteral(", first screen: ") + top.cut.join(QStringLiteral("; "))));
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    const Screen bottom = shownScreen(grid);
    QVERIFY2(bottom.rows > 0, qPrintable(where));
    QVERIFY2(bottom.cut.isEmpty(), qPrintable(where + QStringLiteral(", last screen: ") + bottom.cut.join(QStringLiteral("; "))));
    *shown += top.texts;
    *shown += bottom.texts;
    // However wide the fixed columns grew, the columns still fit the grid's width.
    const QHeaderView *header = grid->horizontalHeader();
    const int last = grid->grid()->columnCount() - 1;
    QVERIFY2(header->sectionPosition(last) + header->sectionSize(last) <= grid->viewport()->width(), qPrintable(where));
}

} // namespace

class ReadableCellsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowViews();
    void overdueList();
    void statisticsCounts();

private:
    FakeServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
};

void ReadableCellsTest::initTestCase()
{
    services_ = new FakeServices;
    services_->clock = QDateTime(QDate(2027, 1, 5), QTime(9, 30), Qt::UTC);
    folder_ = new ProgramFolder;
    writeRegister();
}

void ReadableCellsTest::cleanupTestCase()
{
    delete folder_;
    delete services_;
}

void ReadableCellsTest::mainWindowViews()
{
    resetSession();
    MainWindow w;
    services_->onModal = signInAsAdmin;
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Grid *grid = Main::documentGrid(w);
    QSet<QString> shown;
    for (int view = 0; view < ListQueries::kViewCount; ++view) {
        Main::viewTabs(w)->setCurrentIndex(view);
        QTRY_COMPARE(grid->grid()->rowCount(), view == ListQueries::AllDocuments ? kDocuments : kPerState);
        checkBothEnds(grid, Main::viewTabs(w)->tabText(view), &shown);
        if (QTest::currentTestFailed())
            return;
    }
    // The widest texts were among those measured.
    for (const QString &text : kStates + kSecrecy + kUrgency +
                                   QStringList{QStringLiteral("2026年12月31日"), QStringLiteral("2026年10月10日"),
                                               QStringLiteral("2026年12月31日23时59分59秒"),
                                               QStringLiteral("2026年10月10日10时10分10秒"), QStringLiteral("1200"),
                                               QStringLiteral("9999"), QStringLiteral("1239")})
        QVERIFY2(shown.contains(text), qPrintable(text));
}

void ReadableCellsTest::overdueList()
{
    OverdueWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.overdueGrid->grid()->rowCount(), 2 * kPerState);
    QSet<QString> shown;
    checkBothEnds(w.overdueGrid, w.windowTitle(), &shown);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(shown.contains(QStringLiteral("2026年12月31日23时59分59秒")));
    QVERIFY(shown.contains(QStringLiteral("传阅结束")));
}

void ReadableCellsTest::statisticsCounts()
{
    StatisticsWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.编辑框_起始日期->setText(QStringLiteral("2026年1月1日"));
    w.编辑框_终止日期->setText(QStringLiteral("2026年12月31日"));
    QSet<QString> shown;
    for (int g = 0; g < w.组合框_统计方式->count(); ++g) {
        w.组合框_统计方式->setCurrentIndex(g);
        QTest::mouseClick(w.按钮_统计, Qt::LeftButton);
        QVERIFY(w.countGrid->grid()->rowCount() > 1);
        checkBothEnds(w.countGrid, w.组合框_统计方式->currentText(), &shown);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(shown.contains(QStringLiteral("2026年12月")));
    QVERIFY(shown.contains(QStringLiteral("100.0%")));
}

QTEST_MAIN(ReadableCellsTest)
#include "tst_readable_cells.moc"
