/*
 * Keeps one loaded template, lets the program edit its controls, and joins it with the detail rows
 * into a page document that preview, printer and PDF share. The document is built on the first
 * call of document(), which problems(), detailRowCount() and paintAll() also make. A query or rows
 * must therefore be set before any of these; setting them later does not rebuild it. The document
 * is handed template_ and the rows without owning them, so both stay members here.
 */
#include "output/report/report_engine.h"

#include "output/report/report_font.h"
#include "output/report/report_preview.h"
#include "platform/services.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString fontProblem()
{
    // Asked once per run and then remembered, so a font installed while the program is running is
    // noticed only after a restart.
    static const bool installed = Report::fontInstalled(Report::reportFontFamily());
    if (installed)
        return {};
    return QStringLiteral("报表字体“文泉驿微米黑”（WenQuanYi Micro Hei）没有安装，报表改用其他字体打印，"
                          "中文可能显示不全。请安装字体包 fonts-wqy-microhei。");
}

} // namespace

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

// On failure Report::load() leaves template_ as it was and only loaded_ tells the difference.
// After a successful load, pointers got earlier from control() must not be used, because the
// controls they point to have been replaced.
bool ReportEngine::loadTemplate(const QString &path)
{
    QString error;
    loaded_ = Report::load(path, &template_, &error);
    if (!loaded_)
        problems_ << error + QStringLiteral("。");
    document_.reset();
    return loaded_;
}

Report::Control *ReportEngine::control(const QString &name, Report::Kind kind)
{
    for (Report::Control &c : template_.controls)
        if (c.name == name && c.kind == kind)
            return &c;
    // A name found only with another kind is noted too. Each name is listed once, and nothing is
    // noted without a loaded template, whose own failure is already among the problems.
    if (loaded_ && !missing_.contains(name))
        missing_ << name;
    return nullptr;
}

void ReportEngine::setText(Report::Control *control, const QString &text)
{
    // Null is accepted so that the result of control() can be passed straight on without a check
    // at each call.
    if (control)
        control->text = text;
}

void ReportEngine::setVisible(Report::Control *control, bool visible)
{
    if (control)
        control->visible = visible;
}

void ReportEngine::setDrawing(Report::Control *control, std::function<void(QPainter &, const QRectF &)> drawing)
{
    if (control)
        control->drawing = std::move(drawing);
}

Report::Document &ReportEngine::document()
{
    if (!document_) {
        // Rows handed over by setDetailRows() win; the query is run only when there are none.
        if (template_.detail.present && !rows_ && !query_.isEmpty())
            rows_ = statementRows(query_);
        if (QString error; template_.detail.present && rows_ && !rows_->open(&error)) {
            problems_ << error;
            // Dropped before the document is built, which then gets null and is laid out as a form
            // without detail rows.
            rows_.reset();
        }
        document_ = std::make_unique<Report::Document>(template_, rows_.get());
    }
    return *document_;
}

QStringList ReportEngine::problems()
{
    if (loaded_)
        document(); // the detail data is opened here, so its failure is known
    // Works on a copy, so repeated calls do not pile up the missing controls and the font message
    // in problems_. Only controls looked up so far can be reported.
    QStringList all = problems_;
    if (!missing_.isEmpty())
        all << QStringLiteral("报表模板“%1”中缺少控件：%2，这些内容没有打印。")
                   .arg(template_.path, missing_.join(QStringLiteral("、")));
    if (const QString font = fontProblem(); !font.isEmpty())
        all << font;
    return all;
}

void ReportEngine::setUpDevice(QPagedPaintDevice &device) const
{
    // QPageSize wants the upright sheet and the orientation turns it, but a landscape template
    // stores its page already turned. So 297 x 210 goes back to 210 x 297 here; otherwise it would
    // be turned twice.
    const QPageSize size(template_.landscape ? template_.page.transposed() : template_.page, QPageSize::Millimeter);
    device.setPageLayout(QPageLayout(size, template_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

bool ReportEngine::paintAll(QPagedPaintDevice &device)
{
    Report::Document &doc = document();
    // Everything is laid out first, so knownPages() is the final count when the loop starts.
    doc.paginate(-1);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double perMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < doc.knownPages(); ++page) {
        // The device already stands on its first page after begin(), so a new one is asked for
        // only from the second on.
        if (page > 0 && !device.newPage())
            return false;
        doc.paintPage(painter, perMm, page);
    }
    return painter.end();
}

void ReportEngine::showPreview()
{
    ReportPreview preview(*this, jobName_);
    services().showModal(&preview);
}

PrintJob::Outcome ReportEngine::printToDefaultPrinter()
{
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty())
            return Outcome::NoPrinter;
        target = all.first(); // printers, but none chosen as the default: the first one
    }
    QPrinter printer(target, QPrinter::HighResolution);
    // Puts the origin at the corner of the paper instead of the printable area, matching the zero
    // margins in setUpDevice().
    printer.setFullPage(true);
    printer.setDocName(jobName_);
    setUpDevice(printer);
    return paintAll(printer) ? Outcome::Printed : Outcome::Failed;
}

bool ReportEngine::writePdf(const QString &path)
{
    QPdfWriter writer(path);
    // The resolution report_painter.cpp measures texts at. It must be set before paintAll(), which
    // derives its scale from it: 1200 / 25.4 is about 47.24 pixels to the millimetre.
    writer.setResolution(1200);
    writer.setTitle(jobName_);
    writer.setCreator(QStringLiteral("Velmora"));
    setUpDevice(writer);
    return paintAll(writer);
}
