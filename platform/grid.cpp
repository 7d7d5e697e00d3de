#include "platform/grid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

void GridModel::startOver(const QStringList &titles, bool tickColumn)
{
    titles_ = titles;
    tickColumn_ = tickColumn;
    if (tickColumn)
        titles_ << QStringLiteral("选择");
    rows_.clear();
    reader_.reset();
    everyRowTicked_ = false;
    tickExceptions_.clear();
}

void GridModel::reset(const QStringList &titles, int rows, bool tickColumn)
{
    beginResetModel();
    startOver(titles, tickColumn);
    rows_ = QVector<QVector<QString>>(rows, QVector<QString>(dataColumns()));
    endResetModel();
}

void GridModel::reset(const QStringList &titles, std::unique_ptr<GridRows> rows, bool tickColumn)
{
    beginResetModel();
    startOver(titles, tickColumn);
    reader_ = std::move(rows);
    endResetModel();
}

void GridModel::setCell(int row, int column, const QString &text)
{
    if (reader_ || row < 0 || row >= rows_.size() || column < 0 || column >= dataColumns())
        return;
    rows_[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

void GridModel::setRow(int row, QVector<QString> &&cells)
{
    if (reader_ || row < 0 || row >= rows_.size())
        return;
    cells.resize(dataColumns());
    rows_[row] = std::move(cells);
}

QString GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= dataColumns())
        return {};
    if (!reader_)
        return rows_[row][column];
    if (column == 0)
        return QString::number(row + 1);
    const QVector<QString> *cells = reader_->row(row);
    return cells ? cells->value(column - 1) : QString();
}

bool GridModel::isTicked(int row) const
{
    if (!tickColumn_ || row < 0 || row >= rowCount())
        return false;
    return everyRowTicked_ != tickExceptions_.contains(key(row));
}

void GridModel::setTicked(int row, bool ticked)
{
    if (!tickColumn_ || row < 0 || row >= rowCount() || key(row).isEmpty()) // a row no longer there
        return;
    if (ticked == everyRowTicked_)
        tickExceptions_.remove(key(row));
    else
        tickExceptions_.insert(key(row), row);
    const QModelIndex i = index(row, titles_.size() - 1);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void GridModel::setAllTicked(bool ticked)
{
    if (!tickColumn_ || rowCount() == 0)
        return;
    everyRowTicked_ = ticked;
    tickExceptions_.clear();
    emit dataChanged(index(0, titles_.size() - 1), index(rowCount() - 1, titles_.size() - 1), {Qt::CheckStateRole});
}

GridModel::Ticks GridModel::ticks() const
{
    QVector<std::pair<int, QString>> byRow;
    for (auto it = tickExceptions_.constBegin(); it != tickExceptions_.constEnd(); ++it)
        byRow.append({it.value(), it.key()});
    std::sort(byRow.begin(), byRow.end());
    Ticks t{everyRowTicked_, {}};
    for (const auto &[row, k] : byRow)
        t.exceptions << k;
    return t;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return reader_ ? reader_->count() : rows_.size();
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : titles_.size(); }

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool tickCell = tickColumn_ && index.column() == titles_.size() - 1;
    if (tickCell)
        return role == Qt::CheckStateRole ? QVariant(isTicked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
    return {};
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !tickColumn_ || index.column() != titles_.size() - 1)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (tickColumn_ && index.column() == titles_.size() - 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles_.value(section);
    return {};
}

Grid::Grid(QWidget *parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    verticalHeader()->hide(); // the row numbers are the grid's own first column
    verticalHeader()->setDefaultSectionSize(22);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The program sets every column's width itself. The header's own minimum follows
    // the widest glyph of the font, which with Chinese fonts is wider than the 30 px
    // columns and would push the last columns out of view.
    horizontalHeader()->setMinimumSectionSize(0);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!filling_ && current.isValid())
                    emit cursorMoved(current.row());
            });
    // A click on the cell the program put the cursor on after a load selects that row
    // too, although the cursor does not move.
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &index) {
        if (!filling_ && index.isValid() && index == currentIndex())
            emit cursorMoved(index.row());
    });
}

void Grid::beginFill() { filling_ = true; }

void Grid::endFill() { filling_ = false; }

int Grid::cursorRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void Grid::setColumnWidths(const QVector<int> &widths, int widthWhenNothingLeft)
{
    widths_ = widths;
    widthWhenNothingLeft_ = widthWhenNothingLeft;
    fitColumns();
}

int Grid::shownWidth() const
{
    // Worked out from the grid's own size rather than read from the viewport: a hidden
    // grid lays out its viewport only when it is shown, and the grid is filled before.
    const QScrollBar *bar = verticalScrollBar();
    return contentsRect().width() - (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0);
}

void Grid::fitColumns()
{
    int fixed = 0;
    int sharing = 0;
    for (int w : std::as_const(widths_))
        w == kSharesWidth ? ++sharing : fixed += w;
    fittedTo_ = shownWidth();
    const int share = sharing > 0 ? (fittedTo_ - fixed) / sharing : 0;
    const int columns = qMin<int>(widths_.size(), model_->columnCount());
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, widths_[c] != kSharesWidth ? widths_[c] : share < 0 ? widthWhenNothingLeft_ : share);
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Only a change of width: a column the user widened brings the horizontal scroll
    // bar, which takes height from the viewport, and must not be undone by it.
    if (shownWidth() != fittedTo_)
        fitColumns();
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    // The right button opens the grid's menu for the row already selected; it does not
    // move the cursor.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit contextMenuWanted(event->globalPosition().toPoint());
}

void Grid::contextMenuEvent(QContextMenuEvent *event)
{
    // The mouse opens the menu when its right button is released; the keyboard's
    // menu key opens it here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        emit contextMenuWanted(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
    event->accept();
}
