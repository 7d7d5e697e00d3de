#pragma once
// The grid every list of the program uses: a title row, cells of text, and an
// optional column of tick boxes at the right end.
#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QTableView>
#include <QVector>
#include <memory>

// Rows a grid does not hold but reads as it shows them: a list too long to keep in
// memory. Each row's texts are the grid's columns after the row number.
class GridRows {
public:
    virtual ~GridRows() = default;
    virtual int count() const = 0;
    // The texts of row `row`; null for a row that is no longer there (the list changed
    // since it was counted). Valid until the next call.
    virtual const QVector<QString> *row(int row) = 0;
    // The list's rows were counted apart from its first screen: from now on it has
    // `rows` rows.
    virtual void setCount(int rows) { Q_UNUSED(rows); }
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Starts over with these titles and `rows` empty rows; the tick column, when
    // asked for, is one more column after the titles given.
    void reset(const QStringList &titles, int rows, bool tickColumn);
    // Starts over with rows read as they are shown: column 0 numbers the rows, the
    // columns after it come from `rows`.
    void reset(const QStringList &titles, std::unique_ptr<GridRows> rows, bool tickColumn);
    // The rows read as shown were counted apart from the first screen (the count runs
    // on another thread): the list grows or shrinks to `rows` rows, cursor and ticks kept.
    void rowsCounted(int rows);
    void setCell(int row, int column, const QString &text);
    // Fills a whole row at once (the fast path of a list load).
    void setRow(int row, QVector<QString> &&cells);
    QString cell(int row, int column) const;
    QString title(int column) const { return titles_.value(column); }
    bool hasTickColumn() const { return tickColumn_; }

    // Ticks are kept by the row's key, the text of its first field (the 登记号 of a
    // document), so they stay with their rows however the grid reads them.
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void setAllTicked(bool ticked);
    struct Ticks {
        bool everyRow = false;  // ticked unless listed below
        QStringList exceptions; // keys, in the order of their rows
    };
    Ticks ticks() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int dataColumns() const { return titles_.size() - (tickColumn_ ? 1 : 0); }
    void startOver(const QStringList &titles, bool tickColumn);
    QString key(int row) const { return cell(row, 1); }

    QStringList titles_;
    QVector<QVector<QString>> rows_;     // rows held, when there is no reader
    std::unique_ptr<GridRows> reader_;   // rows read as shown
    bool tickColumn_ = false;
    bool everyRowTicked_ = false;
    QHash<QString, int> tickExceptions_; // key -> its row when it was ticked or unticked
};

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    GridModel *grid() const { return model_; }

    // While a list is being filled, the cursor placed by the program is not a move
    // of the user's.
    void beginFill();
    void endFill();
    // The row under the cursor, -1 when there is none.
    int cursorRow() const;

    // Column widths in pixels, one per column. A column given kSharesWidth takes an
    // equal share, the fraction cut off, of what the other columns leave of the shown
    // width; when they alone are wider than that, each share is `widthWhenNothingLeft`
    // and the grid scrolls sideways. The grid keeps the shares fitted whenever its
    // shown width changes: the grid resized, or its vertical scroll bar shown or hidden.
    static constexpr int kSharesWidth = -1;
    // How the given fixed widths are taken.
    enum class FixedWidths {
        AsGiven,
        // At least as given: a fixed column widens to the widest text it shows, measured
        // on the rows the grid shows as it shows them (never on rows it has not shown),
        // and column 0, which numbers the rows, to the widest row number, worked out
        // from the row count alone. The shared columns give up the width.
        AtLeastText,
    };
    void setColumnWidths(const QVector<int> &widths, int widthWhenNothingLeft,
                         FixedWidths rule = FixedWidths::AsGiven);
    // The column width that shows `text` whole in a cell of this grid: the text in the
    // grid's font, the margins the cells draw their text within, and the grid line.
    int cellWidthFor(const QString &text) const;
    // The column width that shows whole the title of `column` and the text of every row
    // the grid holds; for grids holding their rows, not for rows read as shown.
    int contentWidth(int column) const;
    // The font of every grid: a Chinese font at the size in which the program's fixed
    // column widths hold their longest dates, states, secrecy and urgency texts.
    static QFont cellFont();
    // The width the cells can take: inside the frame, less the vertical scroll bar
    // while it is shown.
    int shownWidth() const;

signals:
    void cursorMoved(int row);
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Called when the viewport changes size, which is also how the vertical scroll
    // bar appearing or going shows itself.
    void resizeEvent(QResizeEvent *event) override;

    void scrollContentsBy(int dx, int dy) override;

private:
    void fitColumns();
    // With FixedWidths::AtLeastText: widens the fixed columns to the row numbers and to
    // the rows now shown, and fits the columns again when any had to widen.
    void widenToText();
    bool widen(int column, int width);

    GridModel *model_;
    bool filling_ = false;
    QVector<int> widths_; // as fitted: the given widths, widened to their text
    FixedWidths rule_ = FixedWidths::AsGiven;
    int widthWhenNothingLeft_ = 0;
    int fittedTo_ = -1; // the shown width the columns were last fitted to
};
