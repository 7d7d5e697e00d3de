/*
 * Builds a small frameless window with a bar above a waiting message; it has no logic of its own,
 * so the code that shows it has to move the bar.
 */
#include "shell/init_progress_window.h"

#include <QLabel>
#include <QProgressBar>

InitProgressWindow::InitProgressWindow(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(514, 133);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("进度条1"));
    progressBar->setGeometry(16, 26, 480, 24);
    progressBar->setTextVisible(false);
    progressBar->setAccessibleName(QStringLiteral("初始化进度"));

    message = new QLabel(QStringLiteral("正在执行初始化，请稍候...."), this);
    message->setObjectName(QStringLiteral("透明标签1"));
    message->setGeometry(104, 72, 304, 24);
}
