/*
 * Paints the program's pictures in code, so no image files are loaded: the login background, the
 * version picture and the toolbar icons. Small helpers draw a sheet, a seal and arrows, and the
 * larger drawings are put together from them. toolbarIcon looks up a painter by button index and
 * runs it on a transparent pixmap. The helpers set their own pen and brush and leave them set, so
 * each drawing step chooses its colours before it paints, and later shapes cover earlier ones.
 */
#include "shell/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QtMath>

namespace Pictures {

namespace {

// Taken from the function so that the colour is defined once. The call works during static
// initialisation because windowColour builds its result from plain numbers and uses no other
// global.
const QColor kWindowColour = Pictures::windowColour();
const QColor kInk(70, 50, 30);
const QColor kPaper(255, 250, 238);
const QColor kSealRed(196, 40, 36);
const QColor kBlue(40, 90, 160);
const QColor kGreen(30, 120, 60);
const QColor kSteel(110, 116, 126);

// A sheet with a folded top-right corner and, when asked, lines of text.
void drawSheet(QPainter &p, const QRectF &r, int lines)
{
    // The fold is 28 percent of the width, and the lines of text start below it. For the login
    // sheet, 30 by 38 with 4 lines, the fold is 8.4 and the step 29.6 / 5 = 5.92. The factor 0.85
    // draws the lines together, so the last lies 28.5 below the top and keeps clear of the lower
    // edge.
    const qreal fold = r.width() * 0.28;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top())
                               << QPointF(r.right() - fold, r.top() + fold) << QPointF(r.right(), r.top() + fold));
    p.setPen(QPen(QColor(150, 130, 110), 1.2));
    const qreal step = (r.height() - fold) / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const qreal y = r.top() + fold + step * i * 0.85;
        p.drawLine(QPointF(r.left() + r.width() * 0.15, y), QPointF(r.right() - r.width() * 0.15, y));
    }
}

// A round red seal with a five-pointed star.
void drawSeal(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(QPen(kSealRed, radius * 0.18));
    p.setBrush(QColor(196, 40, 36, 40));
    p.drawEllipse(centre, radius, radius);
    QPolygonF star;
    // Ten points, 36 degrees apart, alternate between the tips at 0.6 of the radius and the
    // notches at 0.25. The start at -90 degrees puts the first tip at the top, because y grows
    // downwards. With radius 10 the tips lie 6 from the centre and the notches 2.5.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? radius * 0.6 : radius * 0.25;
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        star << centre + QPointF(r * qCos(a), r * qSin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kSealRed);
    p.drawPolygon(star);
}

// (dx, dy) must have length 1, or the head's size changes with it. The side vector is the
// direction turned by a right angle, so size 7 gives a head 7 long and 4.2 to either side. The
// caller sets the pen and brush.
void drawArrowHead(QPainter &p, const QPointF &tip, qreal dx, qreal dy, qreal size)
{
    const QPointF back = tip - QPointF(dx, dy) * size;
    const QPointF side(-dy * size * 0.6, dx * size * 0.6);
    p.drawPolygon(QPolygonF() << tip << back + side << back - side);
}

// The two points must differ, since the direction is divided by the line's length. The line stops
// 4 short of the tip so that its round end stays within the head. For (16, 2) to (16, 19) it ends
// at y = 15 and the head spans y = 12 to 19.
void drawArrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &colour)
{
    const QLineF line(from, to);
    const qreal dx = line.dx() / line.length();
    const qreal dy = line.dy() / line.length();
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to - QPointF(dx, dy) * 4);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    drawArrowHead(p, to, dx, dy, 7);
}

// The icon painters use fixed coordinates that run to about 30 and are not scaled to
// kToolbarIconSize, so changing that constant alone would crop the drawings or leave a margin.
void drawInbox(QPainter &p)
{
    QPolygonF tray;
    tray << QPointF(3, 18) << QPointF(10, 18) << QPointF(12, 22) << QPointF(20, 22) << QPointF(22, 18)
         << QPointF(29, 18) << QPointF(29, 29) << QPointF(3, 29);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(170, 200, 235));
    p.drawPolygon(tray);
    drawArrow(p, QPointF(16, 2), QPointF(16, 19), kBlue);
}

void drawOpinion(QPainter &p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 3, 28, 20), 5, 5);
    QPainterPath tail;
    tail.addPolygon(QPolygonF() << QPointF(8, 21) << QPointF(7, 29) << QPointF(15, 21));
    tail.closeSubpath();
    // The tail starts 2 above the bubble's lower edge so that the two overlap. United into one
    // path, they get a single outline with no line across the joint.
    bubble = bubble.united(tail);
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(255, 236, 170));
    p.drawPath(bubble);
    p.setPen(QPen(kInk, 1.6));
    for (int y : {9, 13, 17})
        p.drawLine(QPointF(7, y), QPointF(y == 17 ? 18 : 25, y));
}

void drawCirculation(QPainter &p)
{
    drawArrow(p, QPointF(4, 10), QPointF(28, 10), kGreen);
    drawArrow(p, QPointF(28, 22), QPointF(4, 22), kBlue);
}

void drawFlag(QPainter &p)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 3), QPointF(7, 30));
    QPainterPath cloth;
    cloth.moveTo(8, 4);
    cloth.cubicTo(14, 1, 18, 8, 27, 5);
    cloth.lineTo(27, 17);
    cloth.cubicTo(18, 20, 14, 13, 8, 16);
    cloth.closeSubpath();
    p.setPen(QPen(QColor(150, 25, 20), 1));
    p.setBrush(kSealRed);
    p.drawPath(cloth);
}

// A printer; with `list` the sheet it holds is a long list instead of a blank page.
void drawPrinter(QPainter &p, bool list)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    // The order of painting gives the depth: this sheet comes first and the body, which starts at
    // y = 12, covers its lower end. The printed page is drawn over the body afterwards.
    const QRectF sheet = list ? QRectF(8, 1, 16, 15) : QRectF(9, 4, 14, 9);
    p.drawRect(sheet);
    if (list) {
        p.setPen(QPen(kBlue, 1.4));
        for (int y : {5, 8, 11})
            p.drawLine(QPointF(11, y), QPointF(21, y));
    }
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 20, 14, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 220, 90));
    p.drawEllipse(QPointF(25, 15.5), 1.5, 1.5);
}

void drawArchiveBox(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(196, 150, 90));
    p.drawRect(QRectF(5, 12, 22, 17));
    p.setBrush(QColor(170, 120, 62));
    p.drawRect(QRectF(3, 6, 26, 7));
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(12, 16, 8, 3), 1.5, 1.5);
}

void drawEdit(QPainter &p)
{
    drawSheet(p, QRectF(3, 2, 19, 26), 4);
    p.save();
    // The pencil is drawn lying along the x axis and then turned by 45 degrees about (22, 18). Its
    // tip at (-19, 0) lands near (8.6, 4.6), at the upper left over the sheet. save and restore
    // keep the turn from affecting later drawing.
    p.translate(22, 18);
    p.rotate(45);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(-14, -3, 18, 6));
    p.setBrush(QColor(240, 150, 150));
    p.drawRect(QRectF(4, -3, 4, 6));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF() << QPointF(-14, -3) << QPointF(-19, 0) << QPointF(-14, 3));
    p.restore();
}

void drawGear(QPainter &p)
{
    const QPointF centre(16, 16);
    QPainterPath gear;
    gear.addEllipse(centre, 9.5, 9.5);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-2.8, -14.5, 5.6, 7), 1, 1);
        // QTransform applies the last call first: the tooth is turned about the origin, then moved
        // to the centre. Eight steps of 45 degrees close the circle. Each tooth reaches from 14.5
        // in to 7.5 and so overlaps the disc of radius 9.5, which lets the union form one outline.
        gear = gear.united(QTransform().translate(centre.x(), centre.y()).rotate(45.0 * i).map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, 4, 4);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kSteel);
    // The hole is cut out of the path instead of being painted over, so the background shows
    // through it.
    p.drawPath(gear.subtracted(hole));
}

void drawSpreadsheet(QPainter &p)
{
    const QRectF sheet(3, 4, 26, 24);
    p.setPen(QPen(QColor(20, 80, 40), 1.2));
    p.setBrush(QColor(225, 245, 228));
    p.drawRect(sheet);
    p.setBrush(kGreen);
    p.drawRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 6));
    p.setPen(QPen(kGreen, 1));
    for (qreal x : {11.0, 20.0})
        p.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
    for (qreal y : {16.0, 22.0})
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
}

using IconPainter = void (*)(QPainter &);

// These two give drawPrinter the one-argument form that IconPainter requires.
void drawPlainPrinter(QPainter &p) { drawPrinter(p, false); }
void drawListPrinter(QPainter &p) { drawPrinter(p, true); }

// The cases must match the numeric values of the toolbar commands, which the main window passes as
// the index. An index without a case, such as 6, gives null, and toolbarIcon then returns an empty
// icon.
IconPainter iconPainter(int index)
{
    switch (index) {
    case 0: return drawInbox;
    case 1: return drawOpinion;
    case 2: return drawCirculation;
    case 3: return drawFlag;
    case 4: return drawPlainPrinter;
    case 5: return drawArchiveBox;
    case 7: return drawEdit;
    case 8: return drawGear;
    case 9: return drawSpreadsheet;
    case 10: return drawListPrinter;
    default: return nullptr;
    }
}

void drawLoginHeader(QPainter &p, const QRectF &band)
{
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0, QColor(205, 145, 62));
    // The shade ends in the window colour, so the band runs into the area below without a visible
    // edge.
    shade.setColorAt(1, kWindowColour);
    p.fillRect(band, shade);
    p.setPen(QPen(QColor(255, 235, 190, 90), 1));
    // Each line climbs at 45 degrees, moving right by the band's height. Starting at -40 covers
    // the left corner too: with a height of 48 the first line reaches the top at x = 8. Whatever
    // goes beyond the pixmap is clipped.
    for (int x = -40; x < band.width(); x += 14)
        p.drawLine(QPointF(x, band.bottom()), QPointF(x + band.height(), band.top()));
    drawSheet(p, QRectF(322, 6, 30, 38), 4);
    drawSeal(p, QPointF(349, 36), 10);
}

} // namespace

QPixmap loginBackground()
{
    QPixmap picture(379, 251);
    picture.fill(kWindowColour);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    drawLoginHeader(p, QRectF(0, 0, 379, 48));
    // A lighter panel keeps the two entry fields and their captions easy to read.
    p.setPen(QPen(QColor(200, 150, 70), 1));
    p.setBrush(QColor(250, 230, 182));
    // The coordinates ending in .5 put a line of width 1 on whole pixels. On whole coordinates,
    // antialiasing would spread it over two rows or columns and make it look blurred.
    p.drawRoundedRect(QRectF(16.5, 86.5, 346, 60), 6, 6);
    p.setPen(QPen(QColor(200, 150, 70), 1));
    p.drawLine(QPointF(24, 186.5), QPointF(355, 186.5));
    p.fillRect(QRectF(0, 237, 379, 14), QColor(214, 160, 80));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 100, 40), 1));
    // Drawn last so that the header band and the strip at the foot do not cover the frame. From
    // 0.5, a size of 378 by 250 reaches the last pixels of the 379 by 251 picture.
    p.drawRect(QRectF(0.5, 0.5, 378, 250));
    return picture;
}

QPixmap versionPicture()
{
    QPixmap picture(88, 104);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 104);
    shade.setColorAt(0, QColor(250, 228, 180));
    shade.setColorAt(1, kWindowColour);
    // The gradient covers the whole pixmap, so no separate fill is needed to clear it first.
    p.fillRect(picture.rect(), shade);
    drawSheet(p, QRectF(14, 10, 52, 70), 6);
    drawSeal(p, QPointF(58, 72), 17);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 100, 40), 1));
    p.drawRect(QRectF(0.5, 0.5, 87, 103));
    return picture;
}

QIcon toolbarIcon(int index)
{
    const IconPainter draw = iconPainter(index);
    if (!draw)
        return {};
    QPixmap picture(kToolbarIconSize, kToolbarIconSize);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn. Transparency
    // lets the toolbar's own background show around the icon.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting is finished before QIcon takes the pixmap, so the icon does not share an image that
    // a painter is still working on.
    p.end();
    return QIcon(picture);
}

QColor windowColour() { return QColor(240, 201, 119); }

} // namespace Pictures
