/*
 * Shows the change log in a grid, filtered by the fields above it, and hands the same kind of
 * selection to an export. A refresh builds one filter, counts the matching rows, then gives the
 * grid a row source that queries the connection again for a page whenever a row outside its cache
 * is asked for. The grid's rows therefore depend on the window's connection for as long as they
 * are shown. The export runs its own statement from the fields, and the chain check reads the log
 * without regard to the filter.
 */
#include "admin/audit_log_window.h"

#include "admin/database_commands.h"

#include "lists/fill_grid.h"
#include "lists/text_rows.h"
#include "platform/accessibility.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/window_parts.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Serves both as the first entry of the two combo boxes and as the mark for "no restriction":
// chosen() compares with this very text, so entry and test must share the constant.
const QString kAll = QStringLiteral("全部");
// Headings go by position: LogPages stores a statement's columns in the order they come, so this
// order has to match that of the list statement.
const QStringList kTitles = {QStringLiteral("日志号"), QStringLiteral("时间"),   QStringLiteral("账号"),
                             QStringLiteral("工作站"), QStringLiteral("类别"),   QStringLiteral("对象"),
                             QStringLiteral("明细")};

// The log's rows read a page at a time, as the main list reads its own.
class LogPages : public GridRows {
public:
    static constexpr int kPageRows = 100;

    LogPages(Connection &db, const QString &statement, int count) : db_(db), statement_(statement), count_(count) {}
    int count() const override { return count_; }
    // The pointer leads into the page cache and holds only until a later read() empties it.
    // Returns null when the page can't be read or has fewer rows than the count promised.
    const QVector<QString> *row(int row) override
    {
        // Row 250 lies on page 2 at place 50; read(2) fetches it with offset 200 and limit 100.
        const int page = row / kPageRows;
        if (!pages_.contains(page) && !read(page))
            return nullptr;
        const QVector<QVector<QString>> &rows = pages_[page];
        const int at = row % kPageRows;
        return at < rows.size() ? &rows[at] : nullptr;
    }

private:
    bool read(int page)
    {
        records::Engine *e = db_.engine();
        auto st = e->prepare(records::Engine::windowOfTranslated(e->translate(statement_), page * kPageRows, kPageRows));
        // A failed page is not stored, so the next request for one of its rows tries the query
        // again.
        if (!st)
            return false;
        // Bounds the memory of a long scroll: at most 41 pages, 4100 rows, are held. The next new
        // page drops them all, and pages still in view are read again when asked for.
        if (pages_.size() > 40)
            pages_.clear();
        QVector<QVector<QString>> rows;
        while (st->step()) {
            QVector<QString> cells;
            // Line breaks inside a value become "；", so that each cell is a single line of text.
            for (int i = 0; i < st->columnCount(); ++i)
                cells << st->value(i).toString().replace(QLatin1Char('\n'), QStringLiteral("；"));
            rows << cells;
        }
        pages_.insert(page, rows);
        return true;
    }

    // A reference, not a copy: the connection must outlive the use of these rows, since pages are
    // queried long after the constructor has returned.
    Connection &db_;
    QString statement_;
    int count_;
    QHash<int, QVector<QVector<QString>>> pages_;
};

// Gives 0 when the statement can't be prepared or yields no row, which leaves the grid empty.
int countOf(Connection &db, const QString &statement)
{
    auto st = db.engine()->prepare(db.engine()->translate(statement));
    return st && st->step() ? st->value(0).toInt() : 0;
}

// Empty or unreadable text gives an invalid QDate, so the filter can tell a missing day from a
// given one.
QDate dayOf(const QLineEdit *box) { return QDate::fromString(box->text().trimmed(), QStringLiteral("yyyy-MM-dd")); }

QString chosen(const QComboBox *box) { return box->currentText() == kAll ? QString() : box->currentText().trimmed(); }

} // namespace

// The two statements must come from the same filter: `count` fixes the number of rows once, here,
// while `statement` supplies their contents later, page by page.
void FillLogGrid(Grid *grid, Connection &connection, const QString &statement, const QString &count)
{
    const int rows = countOf(connection, count);
    grid->beginFill();
    grid->grid()->reset(QStringList{QStringLiteral("序号")} + kTitles,
                        std::make_unique<LogPages>(connection, statement, rows), false);
    grid->endFill();
    setColumnWidths(grid);
}

AuditLogWindow::AuditLogWindow(Export exportRows, QWidget *parent) : QDialog(parent), export_(std::move(exportRows))
{
    setWindowTitle(QStringLiteral("操作日志"));
    resize(980, 600);
    createControls();
    Accessibility::nameControls(this);
    // The controls have to exist by now, as refresh() reads and fills them. Without a connection
    // the window still opens, with an empty grid.
    if (WindowParts::connectWindow(this, 数据库连接1))
        refresh();
}

AuditLogWindow::~AuditLogWindow() = default;

void AuditLogWindow::createControls()
{
    const auto label = [this](const char *text, int x) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, 12, 64, 24);
    };
    const auto line = [this](const char *name, int x, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setGeometry(x, 12, width, 24);
        return e;
    };
    const auto button = [this](const char *name, const char *text, int x) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(x, 560, 90, 28);
        return b;
    };
    label("开始日期", 8);
    编辑框_开始日期 = line("编辑框_开始日期", 72, 100);
    label("结束日期", 180);
    编辑框_结束日期 = line("编辑框_结束日期", 244, 100);
    编辑框_开始日期->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    编辑框_结束日期->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    label("账号", 352);
    组合框_账号 = new QComboBox(this);
    组合框_账号->setObjectName(QStringLiteral("组合框_账号"));
    // Editable, so an account can be typed that the list doesn't offer; refresh() keeps such text.
    组合框_账号->setEditable(true);
    组合框_账号->setGeometry(392, 12, 120, 24);
    label("类别", 520);
    组合框_类别 = new QComboBox(this);
    组合框_类别->setObjectName(QStringLiteral("组合框_类别"));
    组合框_类别->addItems(QStringList{kAll} + AuditLog::kinds());
    组合框_类别->setGeometry(560, 12, 130, 24);
    label("登记号", 698);
    编辑框_登记号 = line("编辑框_登记号", 750, 120);
    logGrid = new Grid(this);
    logGrid->setObjectName(QStringLiteral("高级表格1"));
    logGrid->setAccessibleName(QStringLiteral("操作日志"));
    logGrid->setGeometry(8, 44, 964, 506);
    标签_统计显示 = new QLabel(this);
    标签_统计显示->setObjectName(QStringLiteral("标签_统计显示"));
    标签_统计显示->setGeometry(8, 560, 460, 28);
    按钮_查询 = button("按钮_查询", "查询", 480);
    按钮_导出 = button("按钮_导出", "导出", 578);
    按钮_校验 = button("按钮_校验", "校验", 676);
    按钮_关闭 = button("按钮_关闭", "关闭", 882);
    connect(按钮_查询, &QPushButton::clicked, this, &AuditLogWindow::refresh);
    connect(按钮_校验, &QPushButton::clicked, this, [this] { services().inform(verify()); });
    connect(按钮_关闭, &QPushButton::clicked, this, &QDialog::accept);
    connect(按钮_导出, &QPushButton::clicked, this, [this] {
        // The filter is taken from the fields at the click, not from the last 查询. The statement is
        // captured by value, so the rows stay those of that moment even if the export asks for
        // them later.
        const QString statement = AuditLog::listStatement(filter());
        export_(this, QStringLiteral("操作日志"), [this, statement] { return statementRows(数据库连接1, statement); });
    });
}

AuditLog::Filter AuditLogWindow::filter() const
{
    return {dayOf(编辑框_开始日期), dayOf(编辑框_结束日期), chosen(组合框_账号), chosen(组合框_类别),
            编辑框_登记号->text().trimmed()};
}

void AuditLogWindow::refresh()
{
    // clear() also wipes the edit text, so what was typed is saved first and put back once the
    // accounts are reloaded. filter() must run after that, or it would read the first entry, "全部",
    // instead of the user's account.
    const QString typed = 组合框_账号->currentText();
    组合框_账号->clear();
    组合框_账号->addItem(kAll);
    if (auto st = 数据库连接1.engine()->prepare(QStringLiteral("SELECT DISTINCT 账号 FROM 操作日志 WHERE 账号 IS NOT NULL ORDER BY 账号")))
        while (st->step())
            组合框_账号->addItem(st->value(0).toString());
    组合框_账号->setEditText(typed.isEmpty() ? kAll : typed);
    const AuditLog::Filter f = filter();
    FillLogGrid(logGrid, 数据库连接1, AuditLog::listStatement(f), AuditLog::countStatement(f));
    标签_统计显示->setText(QStringLiteral("共有") + QString::number(logGrid->grid()->rowCount()) +
                           QStringLiteral("条日志记录"));
}

// Returns the verdict as text and leaves the telling to the caller; the button's handler passes it
// to inform().
QString AuditLogWindow::verify() { return AuditLog::verdictText(AuditLog::check(*数据库连接1.engine())); }

void AuditLogWindow::showForAdministrator(const Export &exportRows, QWidget *parent)
{
    // administratorOnly() has already told a refused user why, so nothing more is said here.
    if (!DatabaseCommands::administratorOnly())
        return;
    AuditLogWindow window(exportRows, parent);
    services().showModal(&window);
}
