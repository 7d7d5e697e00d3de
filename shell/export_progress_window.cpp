/*
 * Builds a frameless green window with a message and two bars, and leaves moving them to the code
 * that shows it.
 */
#include "shell/export_progress_window.h"

#include <QLabel>
#include <QProgressBar>

namespace {

QProgressBar *bar(QWidget *parent, const char *name, const QString &spokenName, int y)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(16, y, 536, 16);
    // A new QProgressBar has no progress yet and stands below its minimum; this starts it at a
    // real 0.
    b->setValue(0);
    b->setTextVisible(false);
    // The bar shows no text, so this name is what tells the two bars apart for a screen reader.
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
    // The label is a child of this window and inherits the white text from its palette.
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    message = new QLabel(QStringLiteral("正在努力导出数据，请稍候哈...."), this);
    message->setObjectName(QStringLiteral("透明标签1"));
    message->setGeometry(32, 10, 512, 38);
    QFont font = message->font();
    font.setPixelSize(16);
    message->setFont(font);

    columnBar = bar(this, "进度条1", QStringLiteral("列进度"), 64);
    rowBar = bar(this, "进度条2", QStringLiteral("行进度"), 88);
}
