#pragma once
// The grid every list of the program uses: a title row, cells of text, and an
// optional column of tick boxes at the right end.
#include <QAbstractTableModel>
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
    void setColumnWidths(const QVector<int> &widths, int widthWhenNothingLeft);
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

private:
    void fitColumns();

    GridModel *model_;
    bool filling_ = false;
    QVector<int> widths_;
    int widthWhenNothingLeft_ = 0;
    int fittedTo_ = -1; // the shown width the columns were last fitted to
};
