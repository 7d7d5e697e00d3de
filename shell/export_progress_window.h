#pragma once
// The untitled green window shown while an export runs: 进度条1 (columnBar) follows the columns
// of the row being written, 进度条2 (rowBar) the rows. The export sets the bars and closes it.
#include <QWidget>

class QLabel;
class QProgressBar;

class ExportProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressWindow(QWidget *owner = nullptr);

    QLabel *message;
    QProgressBar *columnBar;
    QProgressBar *rowBar;
};
