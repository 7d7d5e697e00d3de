#pragma once
// The two bars of the export progress window during an export: 进度条1 over the
// columns of the row being written, 进度条2 over the rows. The bars are brought up to
// date and the windows repainted a few times a second, not at every cell: painting
// a bar costs far more than writing a cell.
#include <QElapsedTimer>

class QProgressBar;

class ExportProgress {
public:
    // Either bar may be null (no window). `intervalMs` is the time between repaints;
    // 0 repaints at every row.
    explicit ExportProgress(QProgressBar *columns = nullptr, QProgressBar *rows = nullptr, int intervalMs = 200);

    void start(int columns, int rows);
    // The column just written, from 1.
    void column(int position)
    {
        column_ = position;
        if (++sinceLook_ >= kCellsBetweenLooks)
            look();
    }
    // The rows completed.
    void row(int completed)
    {
        row_ = completed;
        look();
    }
    // Shows the final positions.
    void finish();

    int repaints() const { return repaints_; }

private:
    static constexpr int kCellsBetweenLooks = 64; // reading the clock at every cell is waste
    void look();
    void show();

    QProgressBar *columns_;
    QProgressBar *rows_;
    int interval_;
    QElapsedTimer sinceShown_;
    int column_ = 0;
    int row_ = 0;
    int sinceLook_ = 0;
    int repaints_ = 0;
};
