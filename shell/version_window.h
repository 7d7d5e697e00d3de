#pragma once
// The version window: the program's name and version and a note on its makers.
#include <QDialog>

class QLabel;
class QTextEdit;

class VersionWindow : public QDialog {
    Q_OBJECT
public:
    explicit VersionWindow(QWidget *parent = nullptr);

    QLabel *picture;
    QTextEdit *aboutText;
    QTextEdit *authorText;
};
