#include "shell/export_progress_window.h"

#include <QLabel>
#include <QProgressBar>

namespace {

QProgressBar *bar(QWidget *parent, const char *name, const QString &spokenName, int y)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(16, y, 536, 16);
    b->setValue(0);
    b->setTextVisible(false);
    b->setAccessibleName(spokenName);
    return b;
}

} // namespace

ExportProgressWindow::ExportProgressWindow(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(562, 117);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 128, 0));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    透明标签1 = new QLabel(QStringLiteral("正在努力导出数据，请稍候哈...."), this);
    透明标签1->setObjectName(QStringLiteral("透明标签1"));
    透明标签1->setGeometry(32, 10, 512, 38);
    QFont font = 透明标签1->font();
    font.setPixelSize(16);
    透明标签1->setFont(font);

    进度条1 = bar(this, "进度条1", QStringLiteral("列进度"), 64);
    进度条2 = bar(this, "进度条2", QStringLiteral("行进度"), 88);
}
