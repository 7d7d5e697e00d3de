/*
 * Drives an import from the user's clicks: a workbook is read for its column names, a table for
 * its fields, and the ticks in both lists become the job that ImportRun::run carries out. The
 * workbook, its range, header row and column names are replaced together after a successful read,
 * so they describe one sheet. The import runs in the window's own thread and lets events in from
 * its progress callback. importing_, stopWanted_ and asking_ therefore decide what a close request
 * does at that moment.
 */
#include "importer/import_window.h"

#include "importer/import_checks.h"
#include "importer/import_run.h"
#include "importer/table_catalogue.h"
#include "platform/accessibility.h"
#include "platform/process_table.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/record_store.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

using WindowParts::placed;

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    return placed(new QLabel(text, parent), name, x, y, w, h);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    return placed(new QPushButton(text, parent), name, x, y, w, h);
}

// The worksheet column is kept under Qt::UserRole; field items pass -1, as they belong to no
// column.
void addCheckItem(QListWidget *list, const QString &text, int column)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, column);
}

enum class Tick { All, Invert, None };

void tick(QListWidget *list, Tick how)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const bool on = item->checkState() == Qt::Checked;
        const bool want = how == Tick::All ? true : how == Tick::None ? false : !on;
        if (want != on)
            item->setCheckState(want ? Qt::Checked : Qt::Unchecked);
    }
}

// Copies texts and ticks, so that the checks work on a fixed state rather than on the live list.
QVector<ImportChecks::Item> itemsOf(const QListWidget *list)
{
    QVector<ImportChecks::Item> items;
    for (int i = 0; i < list->count(); ++i)
        items.append({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
    return items;
}

} // namespace

ImportWindow::ImportWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入excel数据到系统"));
    setFixedSize(691, 499);
    // The control pointers have no initial value, so the build steps come before everything that
    // uses them. startUp comes last, when the lists exist and the signals are connected.
    buildTop();
    buildLists();
    buildBottom();
    reminder->setAccessibleName(QStringLiteral("提醒"));
    progressBar->setAccessibleName(QStringLiteral("导入进度"));
    Accessibility::nameControls(this);
    connectControls();
    startUp();
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::buildTop()
{
    auto *caption1 = label(this, "标签1", QStringLiteral("要取出数据的EXCEL表格"), 8, 6, 134, 24);
    编辑框_要打开的EXCEL = placed(new QLineEdit(this), "编辑框_要打开的EXCEL", 144, 6, 180, 24);
    编辑框_要打开的EXCEL->setReadOnly(true);
    按钮_选择 = button(this, "按钮_选择", QStringLiteral("选择"), 332, 5, 40, 24);
    auto *caption2 = label(this, "标签2", QStringLiteral("列名所在行号"), 384, 6, 86, 20);
    编辑框_列名行号 = placed(new QLineEdit(this), "编辑框_列名行号", 472, 6, 120, 20);
    按钮_读取EXCEL = button(this, "按钮_读取EXCEL", QStringLiteral("读取EXCEL"), 600, 5, 72, 24);
    reminder = placed(new QLineEdit(this), "编辑框1", 16, 64, 656, 20);
    reminder->setText(QStringLiteral("提醒：提供源数据的EXCEL表格列名和欲接收数据的数据库表字段名称必须一致，否则将不能成功导入！"));
    reminder->setReadOnly(true);
    Accessibility::setCaption(caption1, 编辑框_要打开的EXCEL);
    Accessibility::setCaption(caption2, 编辑框_列名行号);
}

void ImportWindow::buildLists()
{
    matchingBox = placed(new QGroupBox(this), "分组框1", 8, 90, 672, 280);
    placed(new QGroupBox(matchingBox), "分组框6", 8, 10, 248, 264);
    placed(new QGroupBox(matchingBox), "分组框5", 280, 9, 384, 266);
    auto *columnCaption = label(matchingBox, "标签3", QStringLiteral("EXCEL列名列表"), 16, 26, 152, 18);
    auto *columnHint = label(matchingBox, "标签5", QStringLiteral("（选中列将会导出）"), 16, 48, 152, 18);
    // The field hint is wider than its list: it reaches left over the list's buttons.
    auto *fieldCaption = label(matchingBox, "标签7", QStringLiteral("系统接收数据的字段"), 292, 26, 188, 18);
    auto *fieldHint = label(matchingBox, "标签8", QStringLiteral("（选中后才能接收数据）"), 292, 48, 188, 18);
    fieldCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fieldHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *tableCaption = label(matchingBox, "标签9", QStringLiteral("系统数据库表名列表"), 488, 26, 168, 18);
    auto *tableHint = label(matchingBox, "标签10", QStringLiteral("（选择后显示字段信息）"), 488, 48, 168, 18);
    // Created in reading order, which is also the order of the Tab key.
    buildColumnList(matchingBox);
    buildFieldList(matchingBox);
    tableList = placed(new QListWidget(matchingBox), "列表框1", 488, 72, 168, 195);
    Accessibility::setCaption(columnCaption, 选择列表框_列名);
    Accessibility::setCaption(fieldCaption, 选择列表框_字段);
    Accessibility::setCaption(tableCaption, tableList);
    选择列表框_列名->setAccessibleDescription(columnHint->text());
    选择列表框_字段->setAccessibleDescription(fieldHint->text());
    tableList->setAccessibleDescription(tableHint->text());
}

void ImportWindow::buildColumnList(QWidget *box)
{
    选择列表框_列名 = placed(new QListWidget(box), "选择列表框_列名", 16, 72, 152, 195);
    auto *buttons = placed(new QGroupBox(box), "分组框2", 177, 72, 64, 194);
    按钮_全选列名 = button(buttons, "按钮_全选列名", QStringLiteral("全选"), 9, 24, 48, 24);
    按钮_反选列名 = button(buttons, "按钮_反选列名", QStringLiteral("反选"), 9, 66, 48, 24);
    按钮_取消选择列名 = button(buttons, "按钮_取消选择列名", QStringLiteral("取消"), 9, 108, 48, 24);
    按钮_删除列名 = button(buttons, "按钮_删除列名", QStringLiteral("删除"), 9, 152, 48, 24);
}

void ImportWindow::buildFieldList(QWidget *box)
{
    auto *buttons = placed(new QGroupBox(box), "分组框4", 288, 72, 64, 192);
    按钮_全选字段 = button(buttons, "按钮_全选字段", QStringLiteral("全选"), 8, 24, 48, 24);
    按钮_反选字段 = button(buttons, "按钮_反选字段", QStringLiteral("反选"), 8, 66, 48, 24);
    按钮_取消选择字段 = button(buttons, "按钮_取消选择字段", QStringLiteral("取消"), 8, 108, 48, 24);
    按钮_删除字段 = button(buttons, "按钮_删除字段", QStringLiteral("删除"), 8, 152, 48, 24);
    选择列表框_字段 = placed(new QListWidget(box), "选择列表框_字段", 360, 72, 120, 195);
}

void ImportWindow::buildBottom()
{
    progressBox = placed(new QGroupBox(this), "分组框3", 8, 374, 672, 56);
    progressBar = placed(new QProgressBar(progressBox), "进度条1", 16, 18, 240, 24);
    progressBar->hide();
    按钮_开始导入 = button(progressBox, "按钮_开始导入", QStringLiteral("开始导入"), 272, 16, 80, 32);
    标签_导入提示 = label(progressBox, "标签_导入提示", QStringLiteral("正在执行导入，请稍候...."), 392, 20, 248, 24);
    标签_导入提示->hide();
}

void ImportWindow::connectControls()
{
    connect(按钮_选择, &QPushButton::clicked, this, &ImportWindow::chooseFile);
    connect(按钮_读取EXCEL, &QPushButton::clicked, this, &ImportWindow::readColumnNames);
    connect(tableList, &QListWidget::itemSelectionChanged, this, &ImportWindow::listFields);
    const struct {
        QPushButton *button;
        QListWidget *list;
        Tick how;
    } ticks[] = {{按钮_全选列名, 选择列表框_列名, Tick::All},    {按钮_反选列名, 选择列表框_列名, Tick::Invert},
                 {按钮_取消选择列名, 选择列表框_列名, Tick::None}, {按钮_全选字段, 选择列表框_字段, Tick::All},
                 {按钮_反选字段, 选择列表框_字段, Tick::Invert},   {按钮_取消选择字段, 选择列表框_字段, Tick::None}};
    // The list and the mode are captured by value because the array is local and gone by the time
    // a button is clicked.
    for (const auto &t : ticks)
        connect(t.button, &QPushButton::clicked, this, [list = t.list, how = t.how] { tick(list, how); });
    connect(按钮_删除列名, &QPushButton::clicked, this, [this] { removeCurrent(选择列表框_列名); });
    connect(按钮_删除字段, &QPushButton::clicked, this, [this] { removeCurrent(选择列表框_字段); });
    connect(按钮_开始导入, &QPushButton::clicked, this, &ImportWindow::startImport);
}

void ImportWindow::startUp()
{
    if (!ProcessTable::isRunning(services().runningProgramNames(), mainProgramName())) {
        services().inform(QStringLiteral("当前程序所依赖的主程序没有运行，不能直接启动！"));
        services().endProgram(1);
        return;
    }
    // Set before the database is tried: a failed connection leaves the window usable with an empty
    // table list, while a missing main program leaves this false and makes main return 1.
    started_ = true;
    if (!RecordStore::connect(数据库连接1)) {
        services().inform(QStringLiteral("输入的数据库密码错误，请重新输入！"));
        return;
    }
    loadTables();
}

void ImportWindow::loadTables()
{
    tableList->clear();
    tableList->addItems(TableCatalogue::offeredTables(数据库连接1));
}

void ImportWindow::chooseFile()
{
    const QString path = services().chooseOpenFile(QStringLiteral("打开"),
                                                   QStringLiteral("excel2003文件 (*.xls);;excel2007或2010文件 (*.xlsx)"));
    // An empty path keeps the earlier choice. A new path is only shown here; the workbook held for
    // the import stays the one last read until readColumnNames succeeds.
    if (!path.isEmpty())
        编辑框_要打开的EXCEL->setText(path);
}

// The column-name row typed by the user: a whole number from 1 to the last used row.
bool ImportWindow::headerRowFrom(const Spreadsheet::UsedRange &range, int *row)
{
    // At most nine digits, so the largest value, 999999999, fits an int. Blanks around the number
    // are accepted; "2.5" or "-1" does not match, becomes 0 and is refused by the range check
    // below.
    static const QRegularExpression whole(QStringLiteral(R"(^\s*\d{1,9}\s*$)"));
    const QString text = 编辑框_列名行号->text();
    const int value = whole.match(text).hasMatch() ? text.trimmed().toInt() : 0;
    if (value < 1 || value > range.lastRow) {
        services().inform(QStringLiteral("列名所在行号必须是1到%1之间的整数（第1个工作表的数据到第%1行为止），请重新填写！")
                              .arg(range.lastRow));
        return false;
    }
    *row = value;
    return true;
}

void ImportWindow::readColumnNames()
{
    if (编辑框_列名行号->text().isEmpty()) {
        services().inform(QStringLiteral("请填写欲读取的EXCEL表格列名所在行号！"));
        return;
    }
    if (编辑框_要打开的EXCEL->text().isEmpty()) {
        services().inform(QStringLiteral("请先选择要取出数据的EXCEL表格！"));
        return;
    }
    // The new workbook stays in this local until all checks have passed; each early return drops
    // it and leaves the lists and the previously read workbook as they were.
    Spreadsheet::Opened opened = Spreadsheet::open(编辑框_要打开的EXCEL->text());
    if (opened.problem != Spreadsheet::Problem::None) {
        services().inform(Spreadsheet::messageFor(opened.problem));
        return;
    }
    const Spreadsheet::UsedRange range = opened.workbook->usedRange();
    if (range.isEmpty()) {
        services().inform(QStringLiteral("EXCEL表格的第1个工作表中没有数据，请更换EXCEL表格！"));
        return;
    }
    int header = 0;
    if (!headerRowFrom(range, &header))
        return;
    // Keyed by column because a row lists only the cells that have a value. A header row without
    // cells leaves this empty and is no error.
    QHash<int, QString> names;
    const bool read = opened.workbook->readRows(header, header, [&names](int, const Spreadsheet::Row &cells) {
        for (const auto &c : cells)
            names[c.column] = c.text;
        return true;
    });
    if (!read) {
        services().inform(Spreadsheet::messageFor(opened.workbook->problem()));
        return;
    }
    // Only now, with the new sheet read, the old one is let go.
    选择列表框_列名->clear();
    columnNames_.clear();
    // Columns without a name get an entry too, which keeps positions aligned with the sheet. With
    // a range of columns 2 to 4 and names only in 2 and 4, the entries are name, empty, name, and
    // entry k belongs to column 2 + k, as ImportRun::run computes it.
    for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
        addCheckItem(选择列表框_列名, names.value(column), column);
        columnNames_ << names.value(column);
    }
    // Moved in together with the range and the header row, since startImport combines all three
    // with columnNames_ without checking them against each other.
    workbook_ = std::move(opened.workbook);
    range_ = range;
    headerRow_ = header;
}

void ImportWindow::listFields()
{
    // The selection, not the current item: the keyboard and an assistive technology's
    // select action change the selection before (or without) the current item.
    const QList<QListWidgetItem *> selected = tableList->selectedItems();
    // With nothing selected the field list and fieldsTable_ both stay, so they still name the same
    // table.
    if (selected.isEmpty())
        return;
    const QListWidgetItem *item = selected.first();
    选择列表框_字段->clear();
    // Remembered here rather than read from the table list at import time, so the job writes to
    // the table whose fields were ticked.
    fieldsTable_ = item->text();
    for (const QString &field : TableCatalogue::fieldsOf(数据库连接1, fieldsTable_))
        addCheckItem(选择列表框_字段, field, -1);
}

void ImportWindow::removeCurrent(QListWidget *list)
{
    // Asked even with no current item; yes then removes nothing.
    if (!services().askYesNo(QStringLiteral("确定要删除当前光标选中项目么？"), QStringLiteral("提示")))
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here. For a column,
    // columnNames_ keeps its entry: removing it would shift the positions of the columns after it.
    if (QListWidgetItem *item = list->currentItem())
        delete list->takeItem(list->row(item));
}

void ImportWindow::startImport()
{
    // One snapshot serves both the checks and the matched names, so the names imported are the
    // ones that were checked.
    const ImportChecks::Selection selection{itemsOf(选择列表框_列名), itemsOf(选择列表框_字段)};
    if (const QString failure = ImportChecks::firstFailure(selection); !failure.isEmpty()) {
        services().inform(failure);
        return;
    }
    ImportRun::Job job;
    job.table = fieldsTable_;
    job.columnNames = columnNames_;
    job.firstColumn = range_.firstColumn;
    job.headerRow = headerRow_;
    job.lastRow = range_.lastRow;
    job.names = ImportChecks::matchedNames(selection);
    // Cleared before showImporting, which already processes events: a stop confirmed there would
    // be lost if this came later.
    stopWanted_ = false;
    showImporting(true);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    // The workbook pointer is set by now: firstFailure refuses an empty column list, and that list
    // is filled only by readColumnNames, which then stores the workbook.
    const ImportRun::Result result = ImportRun::run(*workbook_, 数据库连接1, job, [&](int done) {
        progressBar->setValue(done);
        // The bar and the hint repaint while the rows are stored; the window's controls
        // are disabled meanwhile, so the only input taken is closing the window.
        if (sinceRepaint.elapsed() > 50) {
            // A close request handled in here runs askToStop inside this call, so the answer is
            // already in stopWanted_ when the callback returns. The 50 ms gap keeps event handling
            // from being repeated for every row.
            QCoreApplication::processEvents();
            sinceRepaint.restart();
        }
        return !stopWanted_;
    });
    // Must come before close(), because closeEvent refuses to close while importing_ is true.
    showImporting(false);
    services().inform(result.message);
    // Reached after the message has been shown, so the user learns the outcome before the window
    // goes.
    if (stopWanted_)
        close();
}

// Closing the window while rows are stored asks first; on yes the import stops at the
// next row and rolls back, and the window closes once that is told.
void ImportWindow::askToStop()
{
    // Events may still arrive while the question is open, so a second close request must not open
    // another one. After a yes there is nothing left to ask.
    if (stopWanted_ || asking_)
        return;
    asking_ = true;
    stopWanted_ = services().askYesNo(QStringLiteral("正在导入数据，确定要停止导入么？\n停止后，本次导入的数据都不会存入数据库。"),
                                      QStringLiteral("提示"));
    asking_ = false;
}

void ImportWindow::showImporting(bool on)
{
    // Set before events are processed below, so that a close request arriving there is already
    // treated as one made during an import.
    importing_ = on;
    if (on) {
        // With header row 2 and last row 10 the bar runs to 8, the last number the progress
        // callback reports. The minimum of 1 covers a header on the last row: a range of 0 to 0
        // would make Qt show a busy bar.
        progressBar->setRange(0, qMax(1, range_.lastRow - headerRow_));
        progressBar->setValue(0);
    }
    progressBar->setVisible(on);
    标签_导入提示->setVisible(on);
    // Disabling matchingBox also disables the lists and buttons inside it. progressBox stays
    // enabled because it holds the bar and the hint, so its start button is disabled by itself.
    for (QWidget *w : {static_cast<QWidget *>(matchingBox), static_cast<QWidget *>(按钮_开始导入),
                       static_cast<QWidget *>(按钮_选择), static_cast<QWidget *>(按钮_读取EXCEL),
                       static_cast<QWidget *>(编辑框_列名行号)})
        w->setEnabled(!on);
    // Shows the bar and the disabled controls before the first row is stored, as the import then
    // occupies this thread.
    if (on)
        QCoreApplication::processEvents();
}

void ImportWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window, and with it the workbook and connection in use, alive
    // until the import has returned.
    if (importing_) {
        event->ignore();
        askToStop();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key reaches a dialog here without a close event, so the same guard is needed as in
// closeEvent.
void ImportWindow::reject()
{
    if (importing_)
        askToStop();
    else
        QDialog::reject();
}
