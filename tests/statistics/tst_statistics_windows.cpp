// The overdue window, the statistics window and the main window's overdue count,
// driven through their controls; the clock, the boxes and the file chooser are the
// test's.
#include "platform/grid.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "circulation/circulation_window.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "statistics/overdue_setting.h"
#include "statistics/overdue_status.h"
#include "statistics/overdue_window.h"
#include "statistics/statistics_window.h"
#include "tables/hand_overs.h"
#include "tests/statistics/statistics_fixture.h"
#include "tests/support/test_support.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The folder is empty until init() points it at the test's program folder, so an exported workbook
// lands there.
class TestServices : public FakeServices {
public:
    QString documents;
    QString documentsFolder() override { return documents; }
};

// Reads the cells from row 0 down, a total row included, so comparing the result checks the number
// and the order of rows as well as their text. An empty grid gives an empty list.
QStringList column(const Grid *grid, int c)
{
    QStringList cells;
    for (int r = 0; r < grid->grid()->rowCount(); ++r)
        cells << grid->grid()->cell(r, c);
    return cells;
}

// Records the return of a hand-over, as the circulation window would.
void recordReturn(const QString &document, const QString &sequence)
{
    Connection db;
    RecordStore::connect(db);
    // The hand-over is read whole and only its return time is changed, so the other fields are
    // written back as they were read.
    HandOvers::HandOver h = HandOvers::one(db, document, sequence);
    h.returnedAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
    // A failed QVERIFY leaves this helper only; the calling test is marked as failed but runs on.
    QVERIFY(HandOvers::change(db, document, sequence, h).isStored());
}

// Needs pdftotext on the path; the final "-" sends the text to standard output, and -layout keeps
// table columns side by side. If the program cannot start, the result is empty and the caller's
// text checks fail.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a _data
// function, so no test sees another's register, messages or answers.
class StatisticsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void overdueListAndDays();
    void badDaysChangeNothing_data();
    void badDaysChangeNothing();
    void rowOpensCirculationAndListFollows();
    void mainWindowCountsOverdue();
    void overdueStatusShowsTheNewestCount();
    void statisticsByReader();
    void badPeriodChangesNothing_data();
    void badPeriodChangesNothing();
    void registerWithoutHandOvers();
    void statisticsToPdfAndWorkbook();

private:
    // Both objects live from init() to cleanup(); the windows are locals of the tests, so they are
    // gone before these are deleted.
    TestServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
};

void StatisticsWindowsTest::init()
{
    services_ = new TestServices;
    // The clock is fixed because the tests compare exact numbers of days and the months of "the
    // year so far".
    services_->clock = QDateTime(StatisticsFixture::kToday, QTime(15, 0), Qt::UTC);
    folder_ = new ProgramFolder;
    // The program's own report templates.
    QDir(folder_->path()).mkpath(QStringLiteral("report"));
    // QFile::copy does not create folders, so the report folder has to be made first. TEMPLATE_DIR
    // must be a string literal, as it is joined to "/" at compile time.
    for (const QString &file : QDir(QStringLiteral(TEMPLATE_DIR)).entryList({QStringLiteral("*.grf")}))
        QFile::copy(QStringLiteral(TEMPLATE_DIR "/") + file, folder_->path() + QStringLiteral("/report/") + file);
    services_->documents = folder_->path();
}

void StatisticsWindowsTest::cleanup()
{
    delete folder_;
    delete services_;
}

void StatisticsWindowsTest::overdueListAndDays()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    // Built after the register is filled: the checks that follow read the list as the window first
    // shows it, without a refresh.
    OverdueWindow w;
    QCOMPARE(w.编辑框_超期天数->text(), QStringLiteral("3"));
    QCOMPARE(w.overdueGrid->grid()->title(5), QStringLiteral("未返回天数"));
    // The longest wait comes first: 11 days, then 4.
    QCOMPARE(column(w.overdueGrid, 1), (QStringList{"202600003", "202600001"}));
    QCOMPARE(column(w.overdueGrid, 3), (QStringList{"王五", "李四"}));
    QCOMPARE(column(w.overdueGrid, 4), (QStringList{"2026年12月2日10时", "2026年12月9日18时"}));
    // Calendar days are counted, not full periods of 24 hours. The first row puts today at 13
    // December; from 18:00 on the 9th to 15:00 on the 13th is under four full days, yet the row
    // shows 4.
    QCOMPARE(column(w.overdueGrid, 5), (QStringList{"11", "4"}));
    QCOMPARE(w.标签_统计显示->text(), QStringLiteral("共有2件传阅超过3天未返回"));

    w.编辑框_超期天数->setText(QStringLiteral("0"));
    QTest::mouseClick(w.按钮_刷新, Qt::LeftButton);
    // The limit itself is not overdue: the hand-over that is 3 days out appears with a limit of 0
    // but was missing with a limit of 3.
    QCOMPARE(column(w.overdueGrid, 5), (QStringList{"11", "4", "3"}));
    // The fallback "?" tells a stored 0 from a setting that was not saved.
    QCOMPARE(Settings::read("overdue", "days", "?"), QStringLiteral("0"));
    QVERIFY(services_->messages.isEmpty());
}

void StatisticsWindowsTest::badDaysChangeNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("negative") << "-1";
    // The Chinese numeral three: a number to a reader, but not digits.
    QTest::newRow("words") << "三";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("empty") << "";
}

void StatisticsWindowsTest::badDaysChangeNothing()
{
    QFETCH(QString, typed);
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    OverdueWindow w;
    w.编辑框_超期天数->setText(typed);
    // Return is pressed in the field here, while overdueListAndDays() uses the refresh button, so
    // both ways of applying the number are covered.
    QTest::keyClick(w.编辑框_超期天数, Qt::Key_Return);
    QCOMPARE(services_->texts(), QStringList{"超期天数应为0到36500之间的整数，请重新输入！"});
    QCOMPARE(w.days(), 3);
    // Had the bad text been taken as 0, the list would have grown to 3 rows.
    QCOMPARE(w.overdueGrid->grid()->rowCount(), 2);
    // Nothing was stored, neither by the refused entry nor by opening the window with its default
    // of 3.
    QCOMPARE(Settings::read("overdue", "days", "missing"), QStringLiteral("missing"));
}

// A row opens the document's circulation window; a return recorded there takes the
// hand-over off the list. A document past circulation is opened only when the user
// agrees, since closing the window moves it back to 传阅中.
void StatisticsWindowsTest::rowOpensCirculationAndListFollows()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    OverdueWindow w;
    QStringList opened;
    // Stands in for the user at each modal dialog. The return is recorded while the circulation
    // window is still open, so it is in the register by the time the overdue window carries on.
    services_->onModal = [&](QDialog *d) {
        auto *c = qobject_cast<CirculationWindow *>(d);
        if (c) {
            opened << c->编辑框_来文标题->text();
            recordReturn(QStringLiteral("202600001"), QStringLiteral("2"));
        }
        return int(QDialog::Rejected);
    };
    // Rows count from 0, so row 1 is 202600001, the second in the list.
    w.overdueGrid->setCurrentIndex(w.overdueGrid->grid()->index(1, 2));
    QTest::mouseClick(w.按钮_传阅记录, Qt::LeftButton);
    QCOMPARE(opened, QStringList{"关于催办的通知"});
    QCOMPARE(column(w.overdueGrid, 1), QStringList{"202600003"});

    // The user's "no" to the question about the archived document, which is now the only row left.
    services_->answers = {false};
    w.overdueGrid->setCurrentIndex(w.overdueGrid->grid()->index(0, 2));
    QTest::mouseClick(w.按钮_传阅记录, Qt::LeftButton);
    // Still 1 from the first click: after the "no" no second circulation window was opened.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(services_->messages.size(), 1);
    QVERIFY(services_->messages[0].question);
    QVERIFY(services_->messages[0].text.contains(QStringLiteral("已存档")));
}

void StatisticsWindowsTest::mainWindowCountsOverdue()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    MainWindow w;
    // Must be set before startUp(), which brings up the sign-in dialog.
    services_->onModal = signInAsAdmin;
    QVERIFY(w.startUp());
    // The count arrives later from its own run, so the text is polled rather than compared at
    // once.
    QTRY_COMPARE(Main::透明标签_超期提示(w)->text(), QStringLiteral("超期未返回文件：2件（超过3天）"));
    recordReturn(QStringLiteral("202600003"), QStringLiteral("1"));
    w.refresh();
    QTRY_COMPARE(Main::透明标签_超期提示(w)->text(), QStringLiteral("超期未返回文件：1件（超过3天）"));
}

// The count runs away from the window: of counts asked for while one runs only the
// newest is shown, and a count that cannot reach the register leaves the last text.
void StatisticsWindowsTest::overdueStatusShowsTheNewestCount()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    QLabel label;
    OverdueStatus status(&label);
    // Watches before the first update(), so that no signal is missed.
    QSignalSpy counted(&status, &OverdueStatus::counted);
    status.update();
    // Changing the limit between the two calls makes the counts tell apart: the first would give 2
    // over 3 days, the second gives 3 over 0 days.
    QVERIFY(OverdueSetting::setDays(0));
    status.update();
    QVERIFY(counted.wait());
    const QString newest = QStringLiteral("超期未返回文件：3件（超过0天）");
    QCOMPARE(label.text(), newest);
    // The overtaken count must not report late either; 300 ms are allowed for it to show up.
    QVERIFY(!counted.wait(300));

    RecordStore::setLocation([this] {
        return RecordStore::Location{folder_->path(), folder_->path() + QStringLiteral("/data/missing.mdb"), {}, {}};
    });
    // With the limit back at 3, a count that succeeded would change the text to 2 over 3 days, so
    // an unchanged label shows that the failed one wrote nothing.
    QVERIFY(OverdueSetting::setDays(3));
    status.update();
    // The signal comes for a failed count too, which gives the test a point at which to look at
    // the label.
    QVERIFY(counted.wait());
    QCOMPARE(label.text(), newest);
    // The location set above reads folder_, which cleanup() deletes, so it must not stay in force
    // after this test.
    RegisterLocation::use();
}

void StatisticsWindowsTest::statisticsByReader()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    StatisticsWindow w;
    // The year so far, by month: every month, with the total row.
    QCOMPARE(w.countGrid->grid()->rowCount(), 13);
    QCOMPARE(w.countGrid->grid()->cell(9, 1), QStringLiteral("2026年10月"));
    QCOMPARE(w.countGrid->grid()->cell(12, 1), QStringLiteral("合计"));
    QCOMPARE(w.countGrid->grid()->cell(12, 2), QStringLiteral("3"));

    w.组合框_统计方式->setCurrentText(QStringLiteral("按阅文人员"));
    w.编辑框_终止日期->setText(QStringLiteral("2026年12月31日"));
    QTest::mouseClick(w.按钮_统计, Qt::LeftButton);
    // Larger counts come first and the total stays last; it is the sum of the rows, 2 + 2 + 1 = 5
    // and 1 + 1 + 1 = 3.
    QCOMPARE(column(w.countGrid, 1), (QStringList{"李四", "张三", "王五", "合计"}));
    QCOMPARE(column(w.countGrid, 2), (QStringList{"2", "2", "1", "5"}));
    QCOMPARE(column(w.countGrid, 3), (QStringList{"1", "1", "1", "3"}));
    QCOMPARE(w.图表_统计->chart()->series().size(), 1);
    QCOMPARE(w.标签_平均天数->text(), QStringLiteral("平均存档天数（来文时间至存档时间）：90.0天（共1件）；"
                                                     "平均传阅天数（传阅时间至返回时间）：2.5天（共2次）"));
}

// Each row has a single reason to be refused, so the expected message is unambiguous.
void StatisticsWindowsTest::badPeriodChangesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("start after end") << "2026年12月2日" << "2026年12月1日" << "起始时间不能晚于截止时间，请重新输入！";
    QTest::newRow("no start") << "" << "2026年12月1日" << "起始时间不是有效的日期，请重新输入！";
    QTest::newRow("no date") << "2026年1月1日" << "明天" << "截止时间不是有效的日期，请重新输入！";
}

void StatisticsWindowsTest::badPeriodChangesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    StatisticsWindow w;
    const QStringList before = column(w.countGrid, 2);
    // The grouping is changed along with the bad dates, so the last check shows that a refused
    // period leaves the whole table by month, whatever the box now says.
    w.组合框_统计方式->setCurrentText(QStringLiteral("按来文单位"));
    w.编辑框_起始日期->setText(from);
    w.编辑框_终止日期->setText(to);
    QTest::mouseClick(w.按钮_统计, Qt::LeftButton);
    QCOMPARE(services_->texts(), QStringList{message});
    QCOMPARE(column(w.countGrid, 2), before);
    QCOMPARE(w.table().grouping, Statistics::Grouping::Month);
}

// No hand-overs at all: empty lists, and a chart that says there is nothing.
void StatisticsWindowsTest::registerWithoutHandOvers()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::add(db, StatisticsFixture::Doc{"202600001", "2026-03-01", "甲局", "新登记", "领取", "明电"});
    OverdueWindow overdue;
    QCOMPARE(overdue.overdueGrid->grid()->rowCount(), 0);
    QCOMPARE(overdue.标签_统计显示->text(), QStringLiteral("共有0件传阅超过3天未返回"));
    StatisticsWindow w;
    w.组合框_统计方式->setCurrentText(QStringLiteral("按阅文人员"));
    QTest::mouseClick(w.按钮_统计, Qt::LeftButton);
    // The total row remains, with 0, even when there is no reader to list.
    QCOMPARE(column(w.countGrid, 1), QStringList{"合计"});
    QCOMPARE(column(w.countGrid, 2), QStringList{"0"});
    QVERIFY(w.图表_统计->chart()->series().isEmpty());
    QVERIFY2(w.图表_统计->chart()->title().contains(QStringLiteral("没有传阅记录")), qPrintable(w.图表_统计->chart()->title()));
    QVERIFY(services_->messages.isEmpty());
}

// The PDF holds the table and the chart, the chart as drawing (no picture in the
// file); the workbook goes to the documents folder and is opened.
void StatisticsWindowsTest::statisticsToPdfAndWorkbook()
{
    Connection db;
    RecordStore::connect(db);
    StatisticsFixture::write(db);
    StatisticsWindow w;
    w.组合框_统计方式->setCurrentText(QStringLiteral("按来文单位"));
    w.编辑框_终止日期->setText(QStringLiteral("2026年12月31日"));
    QTest::mouseClick(w.按钮_统计, Qt::LeftButton);
    // The file chooser's answer has to be in place before the click that asks for it.
    services_->saveFileAnswer = folder_->path() + QStringLiteral("/统计.pdf");
    QTest::mouseClick(w.按钮_保存PDF, Qt::LeftButton);
    QVERIFY2(services_->messages.isEmpty(), qPrintable(services_->texts().join('\n')));
    const QString text = pdfText(services_->saveFileAnswer);
    // The letters here are full-width and do not match the plain ABC looked for below, so the two
    // checks find different text.
    for (const char *expected : {"收文统计（按来文单位）", "北京市ＡＢＣ局", "合计", "平均存档天数"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in: ") + text));
    // The chart's title and axis labels are text in the PDF too.
    QVERIFY2(text.count(QStringLiteral("北京市ABC局")) >= 2, qPrintable(text));
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), services_->saveFileAnswer});
    images.waitForFinished(30000);
    // pdfimages -list prints two heading lines and then one line per picture, so two lines mean
    // none. If the tool did not run, the empty output would split into one piece and fail.
    QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split('\n').size(), 2); // the heading only

    QTest::mouseClick(w.按钮_导出, Qt::LeftButton);
    QCOMPARE(services_->opened.size(), 1);
    QVERIFY(services_->opened[0].endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFileInfo(services_->opened[0]).fileName().startsWith(QStringLiteral("收文统计_按来文单位")));
}

// Supplies a main() with a QApplication, which the windows and the simulated clicks need.
QTEST_MAIN(StatisticsWindowsTest)
#include "tst_statistics_windows.moc"
