/*
 * Shows one page of the engine's document as an image in a scroll area and lays out the remaining
 * pages from a timer. Page changes go through showPage(), which makes sure the page is laid out,
 * and end in render(), which repaints the image at the current zoom. The timer, the toolbar and
 * printing work on the same document, so pages laid out by one are there for the others.
 */
#include "output/report/report_preview.h"

#include "output/report/report_engine.h"
#include "platform/services.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kBackgroundSliceMs = 20; // keeps the window responsive while counting pages
// The first two entries are recognised by their index in pixelsPerMm() and resizeEvent() and must
// keep their places. The others are read as numbers, so each must be digits followed by one "%".
const QStringList kZooms = {QStringLiteral("适合页宽"), QStringLiteral("整页"), QStringLiteral("75%"),
                            QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")};
} // namespace

ReportPreview::ReportPreview(ReportEngine &engine, const QString &title, QWidget *parent)
    : QDialog(parent), engine_(engine)
{
    setObjectName(QStringLiteral("打印预览"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    resize(engine.templ().landscape ? 1100 : 820, 900);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, and must come before showPage(), because rendering reads the
    // zoom box and writes the page label.
    buildToolbar();
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    view_ = new QLabel(area_);
    view_->setAccessibleName(QStringLiteral("报表页面"));
    area_->setWidget(view_);
    layout->addWidget(area_);
    background_ = new QTimer(this);
    connect(background_, &QTimer::timeout, this, &ReportPreview::paginateMore);
    // An interval of 0 fires whenever the event loop has nothing else to do, so the first page
    // below is shown before background layout begins.
    background_->start(0);
    showPage(0);
}

void ReportPreview::buildToolbar()
{
    auto *bar = new QToolBar(this);
    layout()->addWidget(bar);
    auto add = [&](const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(text);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("打印"), &ReportPreview::print);
    add(QStringLiteral("导出PDF"), &ReportPreview::savePdf);
    bar->addSeparator();
    add(QStringLiteral("首页"), [this] { showPage(0); });
    add(QStringLiteral("上一页"), [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setMinimumWidth(130);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("下一页"), [this] { showPage(page_ + 1); });
    add(QStringLiteral("末页"), [this] {
        // The last page is known only when everything is laid out, so this can take a while on a
        // long list.
        engine_.document().paginate(-1);
        showPage(engine_.document().knownPages() - 1);
    });
    bar->addSeparator();
    zoom_ = new QComboBox(bar);
    zoom_->setAccessibleName(QStringLiteral("缩放"));
    zoom_->addItems(kZooms);
    bar->addWidget(zoom_);
    // Connected after the entries are added: filling an empty box selects its first entry, and
    // render() would then run before the scroll area and page view exist.
    connect(zoom_, &QComboBox::currentIndexChanged, this, &ReportPreview::render);
    bar->addSeparator();
    add(QStringLiteral("关闭"), &QDialog::reject);
}

QString ReportPreview::pageLabelText() const
{
    const Report::Document &doc = engine_.document();
    // A "+" marks a count that is still growing: on the third page with 40 laid out so far the
    // label reads "第 3 页 / 共 40+ 页".
    const QString count = doc.complete() ? QString::number(doc.knownPages()) : QString::number(doc.knownPages()) + QStringLiteral("+");
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(page_ + 1).arg(count);
}

void ReportPreview::paginateMore()
{
    Report::Document &doc = engine_.document();
    // Each timer tick continues where the last layout stopped, for about 20 ms, and then returns
    // to the event loop.
    doc.paginate(-1, kBackgroundSliceMs);
    if (doc.complete()) {
        background_->stop();
        render(); // the page count in the page's own footer is known now
    } else {
        pageLabel_->setText(pageLabelText());
    }
}

void ReportPreview::showPage(int page)
{
    Report::Document &doc = engine_.document();
    // Must come before the clamp, whose upper limit is the number of pages known. Asking for page
    // 5 of a document with five pages lays out the rest and shows page 4, counted from 0.
    doc.paginate(page);
    page_ = qBound(0, page, doc.knownPages() - 1);
    render();
    area_->verticalScrollBar()->setValue(0);
}

double ReportPreview::pixelsPerMm() const
{
    const QSizeF page = engine_.document().pageSize();
    const double screen = logicalDpiX() / 25.4;
    // Leaves 24 pixels free around the page. A viewport 820 wide gives 796 / 210, about 3.79
    // pixels to the millimetre for an upright A4 page.
    const QSize room = area_->viewport()->size() - QSize(24, 24);
    switch (zoom_->currentIndex()) {
    case 0:
        // At least one pixel to the millimetre, so a tiny window cannot lead to an empty or
        // negative image size.
        return qMax(1.0, room.width() / page.width());
    case 1:
        return qMax(1.0, qMin(room.width() / page.width(), room.height() / page.height()));
    default:
        // At 96 dpi the screen has about 3.78 pixels to the millimetre, so "150%" gives about
        // 5.67.
        return screen * zoom_->currentText().chopped(1).toDouble() / 100.0;
    }
}

void ReportPreview::render()
{
    const double perMm = pixelsPerMm();
    const QSizeF page = engine_.document().pageSize();
    image_ = QImage(QSize(qCeil(page.width() * perMm), qCeil(page.height() * perMm)), QImage::Format_RGB32);
    // Font sizes are in points and become pixels through the image's resolution. Without this the
    // texts would keep their size while boxes and lines follow the zoom.
    image_.setDotsPerMeterX(qRound(perMm * 1000));
    image_.setDotsPerMeterY(qRound(perMm * 1000));
    image_.fill(Qt::white);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    engine_.document().paintPage(painter, perMm, page_);
    painter.end();
    view_->setPixmap(QPixmap::fromImage(image_));
    // The scroll area does not resize its widget itself, so the label must take the image's size
    // for the scroll bars to fit.
    view_->resize(image_.size());
    pageLabel_->setText(pageLabelText());
}

void ReportPreview::print()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        services().inform(QStringLiteral("没有找到可用的打印机，无法打印。请先安装打印机，或用“导出PDF”保存后再打印。"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    // Set before the dialog opens, so that it starts from the template's paper size and
    // orientation.
    engine_.setUpDevice(printer);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog ends quietly; the message is only for a failed paintAll().
    if (services().showModal(&dialog) == QDialog::Accepted && !engine_.paintAll(printer))
        services().inform(QStringLiteral("打印失败，请检查打印机。"));
}

void ReportPreview::savePdf()
{
    const QString path = services().chooseSaveFile(QStringLiteral("导出PDF"), QStringLiteral("PDF文件 (*.pdf)"),
                                                   windowTitle().section(QStringLiteral(" - "), 1) + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    if (!engine_.writePdf(path))
        services().inform(QStringLiteral("PDF文件保存失败：") + path);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        break;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        break;
    case Qt::Key_Home:
        showPage(0);
        break;
    // Other keys must reach QDialog, which closes the window on Escape.
    default:
        QDialog::keyPressEvent(event);
    }
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the two fitting modes depend on the window size. zoom_ is null until the toolbar is
    // built.
    if (zoom_ && zoom_->currentIndex() <= 1)
        render();
}
