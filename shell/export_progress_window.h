#pragma once
// The untitled green window shown while an export runs: 进度条1 follows the columns
// of the row being written, 进度条2 the rows. The export sets the bars and closes it.
#include <QWidget>

class QLabel;
class QProgressBar;

class ExportProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressWindow(QWidget *owner = nullptr);

    QLabel *透明标签1;
    QProgressBar *进度条1;
    QProgressBar *进度条2;
};
