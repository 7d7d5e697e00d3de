/*
 * Counts received documents over a period by a chosen grouping and shows the result as a grid, a
 * chart and a line of averages. A count runs from readPeriod through countAgain to showTable,
 * which fills all three displays and keeps the table in table_. The accepted period is kept in
 * period_, which the averages and the heading read, so it is set before showTable is called.
 * Printing and saving as PDF build the same report from the grid, the averages label and a copy of
 * table_, without counting again.
 */
#include "statistics/statistics_window.h"

#include "lists/text_rows.h"
#include "output/export_commands.h"
#include "output/print_support.h"
#include "output/report/report_engine.h"
#include "output/statistics_report.h"
#include "platform/accessibility.h"
#include "platform/date_field.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "statistics/statistics_chart.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Writes the first dates into the boxes and the period into the heading, so both have one form.
QString dayText(const QDate &d) { return DateText::toText(DateText::wallClock(d)); }

QString percent(qint64 part, qint64 total)
{
    // A total of 0 gives an empty text instead of a division by zero. Each share is rounded by
    // itself: three groups of 1 out of 3 show 33.3% each, which add up to 99.9%.
    return total > 0 ? QString::number(100.0 * double(part) / double(total), 'f', 1) + QLatin1Char('%') : QString();
}

QString averageText(const QString &what, const Statistics::Average &a, const QString &unit)
{
    // With nothing counted there is no average, and a 0 would read as "same day".
    if (a.counted == 0)
        return what + QStringLiteral("：无");
    // The first arg call fills %1 and %2 together, the later ones %3 and %4. With days 4.5,
    // counted 2 and unit 件 the text ends in "4.5天（共2件）".
    return QStringLiteral("%1：%2天（共%3%4）").arg(what, QString::number(a.days, 'f', 1)).arg(a.counted).arg(unit);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x, int y, int w)
{
    return WindowParts::placed(new QPushButton(text, parent), name, x, y, w, 28);
}

} // namespace

StatisticsWindow::StatisticsWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("收文统计"));
    resize(1000, 600);
    createControls();
    createButtons();
    Accessibility::nameControls(this);
    // Without a connection nothing is counted: the period is not preset and table_ stays as
    // constructed.
    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    const QDate today = services().now().date();
    // The period starts as 1 January of the current year up to today. Both boxes must be filled
    // before countAgain, which reads the period from them.
    编辑框_起始日期->setText(dayText(QDate(today.year(), 1, 1)));
    编辑框_终止日期->setText(dayText(today));
    countAgain();
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::createControls()
{
    using WindowParts::placed;
    日期框_起始日期 = placed(new QDateEdit(this), "日期框_起始日期", 72, 10, 130, 24);
    // Lies over the date field at the same place but 16 pixels narrower, so the right end of the
    // date field stays visible and can be clicked. It has to be created after the date field,
    // because later siblings are stacked on top. The end date below is built the same way.
    编辑框_起始日期 = placed(new QLineEdit(this), "编辑框_起始日期", 72, 10, 114, 24);
    日期框_终止日期 = placed(new QDateEdit(this), "日期框_终止日期", 278, 10, 130, 24);
    编辑框_终止日期 = placed(new QLineEdit(this), "编辑框_终止日期", 278, 10, 114, 24);
    DateField::pair(编辑框_起始日期, 日期框_起始日期, false);
    DateField::pair(编辑框_终止日期, 日期框_终止日期, false);
    组合框_统计方式 = placed(new QComboBox(this), "组合框_统计方式", 484, 10, 120, 24);
    // The order of the names must follow the values of Statistics::Grouping, because countAgain
    // turns the chosen index straight into one.
    组合框_统计方式->addItems(Statistics::groupingNames());
    按钮_统计 = button(this, "按钮_统计", QStringLiteral("统计"), 616, 8, 80);
    WindowParts::captionAt(this, "标签1", QStringLiteral("起始时间"), QRect(8, 10, 60, 24), 编辑框_起始日期);
    WindowParts::captionAt(this, "标签2", QStringLiteral("截止时间"), QRect(210, 10, 64, 24), 编辑框_终止日期);
    WindowParts::captionAt(this, "标签3", QStringLiteral("统计方式"), QRect(416, 10, 64, 24), 组合框_统计方式);
    countGrid = placed(new Grid(this), "高级表格1", 8, 44, 400, 476);
    countGrid->setAccessibleName(QStringLiteral("统计结果"));
    图表_统计 = placed(new QChartView(this), "图表_统计", 416, 44, 576, 476);
    图表_统计->setAccessibleName(QStringLiteral("统计图表"));
    图表_统计->setRenderHint(QPainter::Antialiasing);
    标签_平均天数 = placed(new QLabel(this), "标签_平均天数", 8, 526, 984, 24);
    connect(按钮_统计, &QPushButton::clicked, this, &StatisticsWindow::countAgain);
}

void StatisticsWindow::createButtons()
{
    按钮_导出 = button(this, "按钮_导出", QStringLiteral("导出到EXCEL"), 8, 560, 110);
    按钮_打印 = button(this, "按钮_打印", QStringLiteral("打印"), 126, 560, 80);
    按钮_保存PDF = button(this, "按钮_保存PDF", QStringLiteral("保存为PDF"), 214, 560, 100);
    按钮_关闭 = button(this, "按钮_关闭", QStringLiteral("关闭"), 912, 560, 80);
    connect(按钮_导出, &QPushButton::clicked, this, &StatisticsWindow::exportTable);
    connect(按钮_打印, &QPushButton::clicked, this, &StatisticsWindow::print);
    connect(按钮_保存PDF, &QPushButton::clicked, this, &StatisticsWindow::savePdf);
    connect(按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
}

bool StatisticsWindow::readPeriod(Statistics::Period *period)
{
    QDateTime from, to;
    // A text that parses but stands for an empty date is refused too. Only the line edits are read
    // here, not the date fields behind them.
    if (!DateText::parse(编辑框_起始日期->text(), &from) || DateText::showsEmpty(from)) {
        services().inform(QStringLiteral("起始时间不是有效的日期，请重新输入！"));
        return false;
    }
    if (!DateText::parse(编辑框_终止日期->text(), &to) || DateText::showsEmpty(to)) {
        services().inform(QStringLiteral("截止时间不是有效的日期，请重新输入！"));
        return false;
    }
    // Equal dates pass and give a period of one day. *period is written only after every check, so
    // a refusal leaves the caller's value untouched.
    if (from.date() > to.date()) {
        services().inform(QStringLiteral("起始时间不能晚于截止时间，请重新输入！"));
        return false;
    }
    *period = {from.date(), to.date()};
    return true;
}

void StatisticsWindow::countAgain()
{
    Statistics::Period period;
    // Returns before period_ or the grid is touched, so a refused period leaves the last result
    // standing.
    if (!readPeriod(&period))
        return;
    WindowParts::reconnectIfClosed(数据库连接1);
    // Set before showTable, which asks for the averages of period_ and not of an argument.
    period_ = period;
    showTable(Statistics::count(数据库连接1, Statistics::Grouping(组合框_统计方式->currentIndex()), period));
}

void StatisticsWindow::showTable(const Statistics::Table &table)
{
    table_ = table;
    // Four columns, or five when the table has 未返回; the cells of each row and of the total row
    // must be added under the same condition.
    QStringList titles{QStringLiteral("序号"), table.labelTitle(), table.countTitle()};
    if (table.hasStillOut())
        titles << QStringLiteral("未返回");
    titles << QStringLiteral("占比");
    GridModel *m = countGrid->grid();
    countGrid->beginFill();
    // One row more than there are groups, for the total: 12 groups make 13 rows.
    m->reset(titles, table.groups.size() + 1, false);
    int r = 0;
    for (const Statistics::Group &g : table.groups) {
        QVector<QString> cells{QString::number(r + 1), g.label, QString::number(g.count)};
        if (table.hasStillOut())
            cells << QString::number(g.stillOut);
        // r moves on after each group, so when the loop ends it is the index of the total row.
        // With no groups that is row 0.
        m->setRow(r++, std::move(cells << percent(g.count, table.total)));
    }
    QVector<QString> total{QString(), QStringLiteral("合计"), QString::number(table.total)};
    if (table.hasStillOut())
        total << QString::number(table.totalStillOut);
    // Written as a fixed text rather than summed from the rounded shares; it is empty when the
    // total is 0, as percent is for the groups.
    m->setRow(r, std::move(total << (table.total > 0 ? QStringLiteral("100.0%") : QString())));
    countGrid->endFill();
    // Every column as wide as its title and its widest text; the groups' names share
    // the rest.
    QVector<int> widths(titles.size(), Grid::kSharesWidth);
    // Column 1, the group's name, keeps kSharesWidth.
    for (int c = 0; c < widths.size(); ++c)
        if (c != 1)
            widths[c] = countGrid->contentWidth(c);
    countGrid->setColumnWidths(widths, 160);

    // The view does not delete the chart it gives up when a new one is set. The old one is
    // therefore fetched first and deleted once the new one is in place; otherwise each count would
    // leak a chart.
    QChart *old = 图表_统计->chart();
    图表_统计->setChart(StatisticsChart::build(table, chartTitle()));
    delete old;
    // Both averages depend on the period alone, not on the grouping. They are queried here, so
    // showTable needs the open connection that countAgain has seen to.
    标签_平均天数->setText(
        averageText(QStringLiteral("平均存档天数（来文时间至存档时间）"), Statistics::daysToArchive(数据库连接1, period_), QStringLiteral("件")) +
        QStringLiteral("；") +
        averageText(QStringLiteral("平均传阅天数（传阅时间至返回时间）"), Statistics::daysToReturn(数据库连接1, period_), QStringLiteral("次")));
}

QString StatisticsWindow::chartTitle() const
{
    return QStringLiteral("收文统计（%1）").arg(组合框_统计方式->currentText());
}

QString StatisticsWindow::heading() const
{
    // The dates are those of the last accepted count, not what the boxes hold now.
    return QStringLiteral("%1 %2至%3").arg(chartTitle(), dayText(period_.from), dayText(period_.to));
}

void StatisticsWindow::exportTable()
{
    // The grid is read when the function is called, so the total row is exported with the rest.
    ExportCurrentList({this, [this] { return gridRows(*countGrid->grid()); },
                       QStringLiteral("收文统计_") + 组合框_统计方式->currentText(), &数据库连接1, nullptr});
}

namespace {
std::shared_ptr<ReportEngine> reportOf(const StatisticsWindow &w, const Grid *grid, const QString &heading,
                                       const QString &averages, const QString &title)
{
    // Copied, and captured by value below, so the drawing function does not depend on the window
    // or its table_ still being there when the report calls it.
    const Statistics::Table table = w.table();
    return StatisticsReport::statistics(*grid->grid(), heading, averages,
                                        [table, title](QPainter &p, const QRectF &box) { StatisticsChart::paint(table, title, p, box); });
}
} // namespace

void StatisticsWindow::print()
{
    const auto engine = reportOf(*this, countGrid, heading(), 标签_平均天数->text(), chartTitle());
    StatisticsReport::preview(*engine);
}

void StatisticsWindow::savePdf()
{
    const QString path = services().chooseSaveFile(QStringLiteral("保存为PDF"), QStringLiteral("PDF文件 (*.pdf)"),
                                                   chartTitle() + QStringLiteral(".pdf"));
    // An empty path means the user cancelled; the report is built only after that.
    if (path.isEmpty())
        return;
    const auto engine = reportOf(*this, countGrid, heading(), 标签_平均天数->text(), chartTitle());
    // Comes before the template check, so that problems are reported even when no PDF can be made;
    // the return below gives no message of its own.
    Printing::reportProblems(*engine);
    if (!engine->hasTemplate())
        return;
    if (!engine->writePdf(path))
        services().inform(QStringLiteral("PDF文件保存失败：") + path);
}
