#pragma once
// The untitled window shown over the main window while the database is emptied.
// The initialisation sets the bar and closes it.
#include <QWidget>

class QLabel;
class QProgressBar;

class InitProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit InitProgressWindow(QWidget *owner = nullptr);

    QProgressBar *progressBar;
    QLabel *message;
};
