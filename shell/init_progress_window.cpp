#include "shell/init_progress_window.h"

#include <QLabel>
#include <QProgressBar>

InitProgressWindow::InitProgressWindow(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(514, 133);

    进度条1 = new QProgressBar(this);
    进度条1->setObjectName(QStringLiteral("进度条1"));
    进度条1->setGeometry(16, 26, 480, 24);
    进度条1->setTextVisible(false);
    进度条1->setAccessibleName(QStringLiteral("初始化进度"));

    透明标签1 = new QLabel(QStringLiteral("正在执行初始化，请稍候...."), this);
    透明标签1->setObjectName(QStringLiteral("透明标签1"));
    透明标签1->setGeometry(104, 72, 304, 24);
}
