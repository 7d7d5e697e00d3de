/*
 * Lists the hand-overs out longer than a set number of days and leads from a row to that
 * document's circulation window. The member days_ is the number the list was last read with; the
 * count label and the print heading use it, not the text in the box. Changing the days and closing
 * the circulation window both end in load, which rebuilds the whole grid from the database.
 * Opening a row, printing and exporting work on the grid's cells, so they see what the user sees.
 */
#include "statistics/overdue_window.h"

#include "circulation/circulation_window.h"
#include "lists/text_rows.h"
#include "output/export_commands.h"
#include "output/report/report_engine.h"
#include "output/statistics_report.h"
#include "platform/accessibility.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/text/date_text.h"
#include "records/schema.h"
#include "statistics/overdue_setting.h"
#include "tables/overdue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order has to agree with the Column values and with the cells that load puts into a row.
const QStringList kTitles = {QStringLiteral("序号"),     QStringLiteral("登记号"),     QStringLiteral("来文标题"),
                             QStringLiteral("阅文人员"), QStringLiteral("传阅时间"),   QStringLiteral("未返回天数"),
                             QStringLiteral("处理状态")};
// Starts at 1 because column 0 holds the running number, which no code reads back; Number is the
// 登记号.
enum Column { Number = 1, Title, Reader, HandedAt, DaysOut, State };

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x, int y, int w)
{
    return WindowParts::placed(new QPushButton(text, parent), name, x, y, w, 28);
}

// The circulation window moves a document with hand-overs to 传阅中 when it closes:
// for a document past circulation (or not yet in it) the user decides first.
bool mayOpenCirculation(const QString &document, const QString &state)
{
    // These two states open at once; for any other state the answer to the question decides.
    if (state == Schema::kOpinionSigned || state == Schema::kInCirculation)
        return true;
    // Both texts go in through a single arg call, so a "%2" inside a document number stays as it
    // is and is not replaced by the state.
    return services().ask(QStringLiteral("文件“%1”的处理状态是“%2”，关闭传阅记录窗口时它将改为“传阅中”。确定要打开传阅记录吗？")
                              .arg(document, state));
}

} // namespace

OverdueWindow::OverdueWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("超期未返回文件"));
    resize(900, 540);
    createControls();
    Accessibility::nameControls(this);
    // Without a connection the window still exists, with its controls made but the days box and
    // the grid unfilled and days_ at 0.
    if (!WindowParts::connectWindow(this, 数据库连接1))
        return;
    // days_ has to be set before load, which passes it to the query and shows it in the count
    // label.
    days_ = OverdueSetting::days();
    编辑框_超期天数->setText(QString::number(days_));
    load();
}

OverdueWindow::~OverdueWindow() = default;

void OverdueWindow::createControls()
{
    // Made before its caption, since captionAt is given the pointer.
    编辑框_超期天数 = WindowParts::placed(new QLineEdit(this), "编辑框_超期天数", 72, 12, 60, 24);
    // "传阅超过 [3] 天未返回": the label before the box is its caption; the one after
    // it says what the number counts.
    WindowParts::captionAt(this, "标签1", QStringLiteral("传阅超过"), QRect(8, 12, 60, 24), 编辑框_超期天数);
    auto *unit = new QLabel(QStringLiteral("天未返回"), this);
    unit->setObjectName(QStringLiteral("标签2"));
    unit->setGeometry(138, 12, 64, 24);
    // The words behind the box are not its caption, so they are attached as its description for
    // screen readers.
    编辑框_超期天数->setAccessibleDescription(unit->text());
    按钮_刷新 = button(this, "按钮_刷新", QStringLiteral("刷新"), 206, 10, 80);
    overdueGrid = WindowParts::placed(new Grid(this), "高级表格1", 8, 44, 884, 420);
    overdueGrid->setAccessibleName(QStringLiteral("超期未返回文件"));
    标签_统计显示 = WindowParts::placed(new QLabel(this), "标签_统计显示", 8, 470, 500, 24);
    按钮_传阅记录 = button(this, "按钮_传阅记录", QStringLiteral("传阅记录"), 8, 502, 100);
    按钮_打印 = button(this, "按钮_打印", QStringLiteral("打印"), 116, 502, 80);
    按钮_导出 = button(this, "按钮_导出", QStringLiteral("导出到EXCEL"), 204, 502, 110);
    按钮_关闭 = button(this, "按钮_关闭", QStringLiteral("关闭"), 812, 502, 80);

    connect(按钮_刷新, &QPushButton::clicked, this, &OverdueWindow::applyDays);
    connect(编辑框_超期天数, &QLineEdit::returnPressed, this, &OverdueWindow::applyDays);
    // The row can come from the activated cell or, with the button, from the grid's cursor;
    // openCirculation checks the range for both.
    connect(overdueGrid, &QAbstractItemView::activated, this, [this](const QModelIndex &i) { openCirculation(i.row()); });
    connect(按钮_传阅记录, &QPushButton::clicked, this, [this] { openCirculation(overdueGrid->cursorRow()); });
    connect(按钮_打印, &QPushButton::clicked, this, &OverdueWindow::print);
    connect(按钮_导出, &QPushButton::clicked, this, &OverdueWindow::exportList);
    connect(按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
}

void OverdueWindow::applyDays()
{
    int typed = 0;
    // A refused text stays in the box to be corrected, and days_ and the list stay as they were.
    if (!Overdue::parseDays(编辑框_超期天数->text(), &typed)) {
        services().inform(QStringLiteral("超期天数应为0到%1之间的整数，请重新输入！").arg(Overdue::kMostDays));
        return;
    }
    // The settings are written only for a different number. With days_ at 3 and 3 typed, setDays
    // is not called, so 刷新 reads the list again even when the file cannot be written. When saving
    // fails, days_ is left alone and still matches the list on screen.
    if (typed != days_ && !OverdueSetting::setDays(typed)) {
        services().inform(QStringLiteral("超期天数没有保存：设置文件ini/sys.ini不能写入。"));
        return;
    }
    days_ = typed;
    编辑框_超期天数->setText(QString::number(days_));
    load();
}

void OverdueWindow::load()
{
    WindowParts::reconnectIfClosed(数据库连接1);
    // The date is taken anew at each load, so a window left open past midnight counts to the new
    // day on its next refresh.
    const QVector<Overdue::HandOut> list = Overdue::list(数据库连接1, services().now().date(), days_);
    GridModel *m = overdueGrid->grid();
    // Paired with endFill below; the reset, the rows and the cursor are all set between the two.
    overdueGrid->beginFill();
    m->reset(kTitles, list.size(), false);
    for (int r = 0; r < list.size(); ++r) {
        const Overdue::HandOut &h = list[r];
        m->setRow(r, {QString::number(r + 1), h.document, h.title, h.reader, DateText::toDisplayText(h.handedAt),
                      QString::number(h.daysOut), h.state});
    }
    // The cursor goes back to the first row after each load, whatever row it was on. An empty list
    // has no index to set.
    if (!list.isEmpty())
        overdueGrid->setCurrentIndex(m->index(0, 0));
    overdueGrid->endFill();
    // Every column as wide as its title and its widest text; the titles share the rest.
    QVector<int> widths(kTitles.size(), Grid::kSharesWidth);
    // Measured after the rows are in, since the widths depend on their texts. Title keeps
    // kSharesWidth.
    for (int c = 0; c < widths.size(); ++c)
        if (c != Title)
            widths[c] = overdueGrid->contentWidth(c);
    overdueGrid->setColumnWidths(widths, 200);
    标签_统计显示->setText(QStringLiteral("共有%1件传阅超过%2天未返回").arg(list.size()).arg(days_));
}

void OverdueWindow::openCirculation(int row)
{
    const GridModel *m = overdueGrid->grid();
    // Catches both no cursor (a negative row) and an empty grid, where even row 0 is out of range.
    if (row < 0 || row >= m->rowCount()) {
        services().inform(QStringLiteral("当前没有数据被选择，请先选择数据！"));
        return;
    }
    // Taken as a copy, because load later replaces the grid's cells.
    const QString document = m->cell(row, Number);
    if (!mayOpenCirculation(document, m->cell(row, State)))
        return;
    {
        // The block destroys the circulation window before load runs. The list is then read again
        // whether or not a return was recorded, so a document returned there drops out.
        CirculationWindow circulation(document, this);
        services().showModal(&circulation);
    }
    load();
}

void OverdueWindow::print()
{
    // The heading takes days_, so a number typed but not applied does not get onto the paper.
    const auto engine = StatisticsReport::overdueList(
        *overdueGrid->grid(), QStringLiteral("超期未返回文件（传阅超过%1天，截至%2）")
                              .arg(days_)
                              .arg(DateText::toText(DateText::wallClock(services().now().date()))));
    StatisticsReport::preview(*engine);
}

void OverdueWindow::exportList()
{
    // The rows are passed as a function that reads the grid when it is called, not as a finished
    // copy.
    ExportCurrentList({this, [this] { return gridRows(*overdueGrid->grid()); }, windowTitle(), &数据库连接1, nullptr});
}
