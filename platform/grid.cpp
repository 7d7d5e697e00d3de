#include "platform/grid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>
#include <QFontMetricsF>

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

void GridModel::rowsCounted(int rows)
{
    if (!reader_ || rows < 0)
        return;
    const int before = reader_->count();
    if (rows > before) {
        beginInsertRows({}, before, rows - 1);
        reader_->setCount(rows);
        endInsertRows();
    } else if (rows < before) {
        beginRemoveRows({}, rows, before - 1);
        reader_->setCount(rows);
        endRemoveRows();
    }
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

QFont Grid::cellFont()
{
    // 11 px is the largest size at which a date ("2026年12月31日") fits the 90 px of a
    // date column, a time to the second ("2026年12月31日23时59分59秒") the 160 px of a
    // hand-over time and a state of four characters ("已签拟办") the 60 px of 处理状态.
    // Both fonts give their digits one width, so no date is wider than another of as
    // many digits. A pixel size keeps the text in step with the widths, which are pixels.
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(11);
    return font;
}

Grid::Grid(QWidget *parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setFont(cellFont());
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
    // Rows counted after the first screen bring larger row numbers; rows changed in
    // place may bring longer text.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &Grid::widenToText);
    connect(model_, &QAbstractItemModel::dataChanged, this, &Grid::widenToText);
}

void Grid::beginFill() { filling_ = true; }

void Grid::endFill() { filling_ = false; }

int Grid::cursorRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void Grid::setColumnWidths(const QVector<int> &widths, int widthWhenNothingLeft, FixedWidths rule)
{
    widths_ = widths;
    widthWhenNothingLeft_ = widthWhenNothingLeft;
    rule_ = rule;
    fitColumns();
    widenToText();
}

int Grid::cellWidthFor(const QString &text) const
{
    // As the item delegate draws: the text inside the cell less the focus frame's margin
    // and one pixel on either side; the cell is the column less the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text)) + 2 * margin + (showGrid() ? 1 : 0);
}

int Grid::contentWidth(int column) const
{
    int width = horizontalHeader()->sectionSizeHint(column);
    for (int r = 0; r < model_->rowCount(); ++r)
        width = qMax(width, cellWidthFor(model_->cell(r, column)));
    return width;
}

bool Grid::widen(int column, int width)
{
    if (column >= widths_.size() || widths_[column] == kSharesWidth || widths_[column] >= width)
        return false;
    widths_[column] = width;
    return true;
}

void Grid::widenToText()
{
    if (rule_ != FixedWidths::AtLeastText)
        return;
    const int rows = model_->rowCount();
    const int columns = qMin<int>(widths_.size(), model_->columnCount());
    if (rows == 0 || columns == 0)
        return;
    // The widest row number has as many digits as the count, each the widest digit.
    QChar widestDigit = QLatin1Char('0');
    const QFontMetricsF metrics(font());
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(d);
    bool widened = widen(0, cellWidthFor(QString(QString::number(rows).size(), widestDigit)));
    // The rows shown: from the top row as far as the grid's height reaches. Worked out
    // from the grid's own size, as a hidden grid has not laid out its viewport yet.
    const int first = qMax(0, rowAt(0));
    const int last = qMin(rows - 1, first + contentsRect().height() / qMax(1, verticalHeader()->defaultSectionSize()) + 1);
    for (int c = 1; c < columns; ++c) {
        if (widths_[c] == kSharesWidth)
            continue;
        int width = 0;
        for (int r = first; r <= last; ++r)
            width = qMax(width, cellWidthFor(model_->cell(r, c)));
        widened = widen(c, width) || widened;
    }
    if (widened)
        fitColumns();
}

void Grid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        widenToText();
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
    widenToText(); // a taller grid shows more rows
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
