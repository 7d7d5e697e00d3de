/*
 * Measures and paints the controls of a template. Fitting is done in millimetres against a fixed
 * measuring device, and only the finished result is scaled by `perMm` to the pixels of the real
 * device. For text controls paintControl() asks fitText() for a size and a possibly shortened
 * text, then hands both to paintText() with the same inner box. Barcodes go their own way and keep
 * the font size of the template.
 */
#include "output/report/report_painter.h"

#include "output/report/report_barcode.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace Report {

namespace {

// Texts are measured once, at print resolution, so preview, PDF and paper break
// their lines at the same places.
constexpr double kMeasureDpi = 1200;
constexpr double kLeastPointSize = 6.5;
constexpr double kShrinkStep = 0.5;

const QPaintDevice *measureDevice()
{
    // This one-pixel image is never painted on; it only lends its resolution to the font metrics,
    // 1200 / 0.0254 or about 47244 dots to the metre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return image;
    }();
    return &device;
}

constexpr double pxToMm(double px) { return px * 25.4 / kMeasureDpi; }
constexpr double mmToPx(double mm) { return mm * kMeasureDpi / 25.4; }

QRectF scaled(const QRectF &mm, double perMm)
{
    return QRectF(mm.x() * perMm, mm.y() * perMm, mm.width() * perMm, mm.height() * perMm);
}

// The padding is halved above and below: a box of 40 x 6 mm leaves 38 x 5 mm for text.
QRectF inner(const QRectF &box) { return box.adjusted(kPadding, kPadding * 0.5, -kPadding, -kPadding * 0.5); }

bool fits(const QFont &font, const QString &text, const QRectF &box, bool wrap)
{
    // Only unwrapped text can be too wide, as wrapped text may break anywhere and just grows
    // taller. The 0.01 mm below absorbs rounding between pixels and millimetres.
    if (!wrap && pxToMm(QFontMetricsF(font, measureDevice()).horizontalAdvance(text)) > box.width())
        return false;
    return textHeight(font, text, box.width(), wrap) <= box.height() + 0.01;
}

// The longest start of `text` that fits with "…" after it.
QString elided(const QFont &font, const QString &text, const QRectF &box, bool wrap)
{
    // Binary search over the number of characters kept: `lo` is known to fit or is 0, and more
    // than `hi` is known not to fit. If nothing fits, the result is "…" alone, without a check
    // that it fits.
    int lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounded up so that `lo` always advances. With lo 2 and hi 3, rounding down would try 2
        // again and never end.
        const int mid = (lo + hi + 1) / 2;
        if (fits(font, text.left(mid) + QChar(0x2026), box, wrap))
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + QChar(0x2026);
}

void paintBarcode(QPainter &painter, double perMm, const Control &c, const QString &text)
{
    const Bars bars = code128(text);
    const QFont font = qtFont(c.font);
    const double textMm = lineHeight(font);
    if (!bars.ok || bars.size.isEmpty()) {
        // Code 128 cannot carry this number: the box shows it as text alone.
        paintText(painter, perMm, inner(c.box), font, textFlags(Qt::AlignCenter, true), text);
        return;
    }
    // A strip one text line high is taken off the bottom for the number, and the bars fill the
    // rest. Width and height are scaled separately, so the bars stretch to the area whatever its
    // proportions.
    const QRectF area = scaled(c.box.adjusted(0, 0, 0, -textMm), perMm);
    const double sx = area.width() / bars.size.width(), sy = area.height() / bars.size.height();
    painter.save();
    // paintControl() has set a pen, and an outline would widen each bar and narrow the gaps
    // between them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF &r : bars.bars)
        painter.drawRect(QRectF(area.x() + r.x() * sx, area.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    painter.restore();
    paintText(painter, perMm, QRectF(c.box.left(), c.box.bottom() - textMm, c.box.width(), textMm), font,
              Qt::AlignCenter, text);
}

} // namespace

QFont qtFont(const FontStyle &style, double pointSize)
{
    QFont font(style.family.isEmpty() ? reportFontFamily() : style.family);
    font.setPointSizeF(pointSize > 0 ? pointSize : style.pointSize);
    font.setBold(style.bold);
    font.setHintingPreference(QFont::PreferNoHinting); // the same line breaks at every resolution
    return font;
}

int textFlags(int align, bool wrap)
{
    return align | (wrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0);
}

double lineHeight(const QFont &font) { return pxToMm(QFontMetricsF(font, measureDevice()).lineSpacing()); }

double textHeight(const QFont &font, const QString &text, double width, bool wrap)
{
    const QFontMetricsF metrics(font, measureDevice());
    // One line without a break needs no layout, so the line spacing is enough. Otherwise the text
    // is laid out in a practically endless box with flags from textFlags(), so that its height is
    // not cut off.
    if (!text.contains(QLatin1Char('\n')) && (!wrap || metrics.horizontalAdvance(text) <= mmToPx(width)))
        return pxToMm(metrics.lineSpacing());
    const QRectF r = metrics.boundingRect(QRectF(0, 0, mmToPx(width), 1e9), textFlags(Qt::AlignLeft | Qt::AlignTop, wrap), text);
    return pxToMm(r.height());
}

Fitted fitText(const Control &c, const QString &text)
{
    const QRectF box = inner(c.box);
    double size = c.font.pointSize;
    if (text.isEmpty() || fits(qtFont(c.font, size), text, box, c.wrap))
        return {size, text};
    // Goes down in half points while the next size is at least 6.5: 10, 9.5, and so on to 6.5. A
    // size of 6.8 is not reduced at all, since 6.3 would be below the limit, and the text is
    // shortened at once.
    for (; size - kShrinkStep >= kLeastPointSize;) {
        size -= kShrinkStep;
        if (fits(qtFont(c.font, size), text, box, c.wrap))
            return {size, text};
    }
    return {size, elided(qtFont(c.font, size), text, box, c.wrap)};
}

QString fittedText(const QFont &font, const QString &text, const QRectF &boxMm)
{
    // Neither shrinks the font nor takes off padding; the caller passes the box that is really
    // free for text, which is always wrapped.
    return fits(font, text, boxMm, true) ? text : elided(font, text, boxMm, true);
}

void paintText(QPainter &painter, double perMm, const QRectF &boxMm, const QFont &font, int flags, const QString &text)
{
    if (text.isEmpty())
        return;
    const QRectF box = scaled(boxMm, perMm);
    painter.save();
    // The clip leaves half a millimetre around the box, so glyph edges that reach slightly over it
    // survive while longer overflow is cut.
    painter.setClipRect(box.adjusted(-perMm * 0.5, -perMm * 0.5, perMm * 0.5, perMm * 0.5));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, flags, text);
    painter.restore();
}

// Paints `text`, not c.text, so the caller can pass a text prepared for the page. The save and
// restore around the switch keep the pen and brush of one control from reaching the next.
void paintControl(QPainter &painter, double perMm, const Control &c, const QString &text)
{
    if (!c.visible)
        return;
    const QRectF box = scaled(c.box, perMm);
    painter.save();
    painter.setPen(QPen(Qt::black, c.lineWidth * perMm));
    painter.setBrush(Qt::NoBrush);
    switch (c.kind) {
    case Kind::Line:
        // The box is the diagonal of the line, so a height of 0 gives a horizontal line and a
        // width of 0 a vertical one.
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case Kind::Frame:
        painter.drawRect(box);
        break;
    case Kind::Shape:
        c.ellipse ? painter.drawEllipse(box) : painter.drawRect(box);
        break;
    case Kind::Barcode:
        paintBarcode(painter, perMm, c, text);
        break;
    case Kind::Picture:
        // The callback gets the box in device pixels, not in millimetres.
        if (c.drawing)
            c.drawing(painter, box);
        break;
    case Kind::Memo:
    case Kind::Static: {
        if (c.border)
            painter.drawRect(box);
        const Fitted fitted = fitText(c, text);
        paintText(painter, perMm, inner(c.box), qtFont(c.font, fitted.pointSize), textFlags(c.align, c.wrap),
                  fitted.text);
        break;
    }
    }
    painter.restore();
}

} // namespace Report
