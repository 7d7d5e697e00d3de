#pragma once
// Painting one control of a template, and fitting text into a box. Lengths in the
// template are millimetres; the painter works in the device's own pixels, with
// `perMm` pixels to the millimetre, so text is set at the device's resolution.
#include "output/report/report_template.h"

#include <QFont>
#include <QString>

class QPainter;

namespace Report {

// A font of the template at the given size (points).
QFont qtFont(const FontStyle &style, double pointSize = 0);

// Height in millimetres that `text` needs in a box `width` millimetres wide.
double textHeight(const QFont &font, const QString &text, double width, bool wrap);
// Height of one line in millimetres.
double lineHeight(const QFont &font);

// Text wider than one line breaks between words, and anywhere inside a word too long
// for the line.
int textFlags(int align, bool wrap);

// What a box shows of a text: the size it is set in and the text itself. A long text
// shrinks down to a least size; what still does not fit ends in "…".
struct Fitted {
    double pointSize;
    QString text;
};
Fitted fitText(const Control &c, const QString &text);

// A text as it fits in a box `boxMm` (millimetres) with this font: whole, or cut
// short with "…".
QString fittedText(const QFont &font, const QString &text, const QRectF &boxMm);

// Inner margin between a box's border and its text, in millimetres.
inline constexpr double kPadding = 1.0;

void paintControl(QPainter &painter, double perMm, const Control &c, const QString &text);
void paintText(QPainter &painter, double perMm, const QRectF &boxMm, const QFont &font, int flags, const QString &text);

} // namespace Report
