// Draws Velmora's icon: a sheet of an incoming document with a red office seal on a
// blue tile. One list of shapes gives both the scalable SVG and the PNG of each size
// of the desktop's icon theme, so the two never drift apart.
//
//   draw_icon ICON_THEME_FOLDER   (writes <n>x<n>/apps/velmora.png and scalable/apps/velmora.svg)
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>

namespace {

// The SVG takes this as its viewBox and writePng() scales from it, so every coordinate below is in
// these units whatever the output size.
constexpr int kGrid = 256; // the shapes are drawn on a 256 × 256 grid

// Which fields count depends on the kind. Both paint() and svgElement() switch on it, so a new
// kind needs a case in each, or the PNG and SVG icons would differ.
struct Shape {
    enum Kind { Tile, Polygon, Ring } kind;
    QPolygonF points;    // Tile: top left and bottom right; Ring: the centre
    qreal size = 0;      // Tile: corner radius; Ring: radius
    QColor colour;       // fill, or the ring's line
    qreal lineWidth = 0; // Ring only
};

// Takes the four edges, not a width and height.
QPolygonF rect(qreal l, qreal t, qreal r, qreal b) { return QPolygonF({{l, t}, {r, t}, {r, b}, {l, b}}); }

// The five-pointed star at the seal's centre.
QPolygonF star(QPointF centre, qreal outer)
{
    QPolygonF p;
    // Ten corners, 36 degrees apart, alternate between the outer radius and 0.4 of it. The first
    // lies at -90 degrees, which is straight up because y grows downwards: centre (152, 176) with
    // outer radius 17 starts at (152, 159), and the inner corners lie 6.8 from the centre.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? outer * 0.4 : outer;
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        p << centre + QPointF(r * qCos(a), r * qSin(a));
    }
    return p;
}

// The list order is the painting order, in the PNG and the SVG alike: a later shape covers an
// earlier one, so the tile must come first and the seal after the sheet and its lines.
QList<Shape> shapes()
{
    const QColor tile(0x2a, 0x5b, 0x8c), paper(0xfb, 0xfb, 0xf8), fold(0xc9, 0xd3, 0xde), line(0x8a, 0x9b, 0xae),
        seal(0xd0, 0x26, 0x2b);
    QList<Shape> s;
    s << Shape{Shape::Tile, QPolygonF({{12, 12}, {244, 244}}), 44, tile};
    s << Shape{Shape::Polygon, QPolygonF({{60, 34}, {164, 34}, {200, 70}, {200, 222}, {60, 222}}), 0, paper};
    s << Shape{Shape::Polygon, QPolygonF({{164, 34}, {164, 70}, {200, 70}}), 0, fold};
    // Each pair gives a bar's top and right edge; the left edge is 80 and the height 10. The first
    // bar spans x 80 to 148 and y 62 to 72.
    for (const auto &[top, right] : {std::pair{62.0, 148.0}, {92.0, 180.0}, {118.0, 180.0}, {144.0, 130.0}})
        s << Shape{Shape::Polygon, rect(80, top, right, top + 10), 0, line};
    // The line is centred on the radius, so with width 7 it covers 28.5 to 35.5 from the centre,
    // leaving a gap around the star, which reaches 17.
    s << Shape{Shape::Ring, QPolygonF({{152, 176}}), 32, seal, 7};
    s << Shape{Shape::Polygon, star({152, 176}, 17), 0, seal};
    return s;
}

void paint(QPainter &p, const Shape &s)
{
    // Each case sets both pen and brush, because one painter draws all the shapes and would
    // otherwise keep the settings of the shape before.
    switch (s.kind) {
    case Shape::Tile:
        p.setPen(Qt::NoPen);
        p.setBrush(s.colour);
        p.drawRoundedRect(QRectF(s.points[0], s.points[1]), s.size, s.size);
        break;
    case Shape::Polygon:
        p.setPen(Qt::NoPen);
        p.setBrush(s.colour);
        p.drawPolygon(s.points);
        break;
    case Shape::Ring:
        p.setPen(QPen(s.colour, s.lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(s.points[0], s.size, s.size);
        break;
    }
}

QString svgElement(const Shape &s)
{
    const QString colour = s.colour.name();
    switch (s.kind) {
    case Shape::Tile: {
        // The two corners become a position and a size, as the SVG element wants them: 12 to 244
        // gives a width of 232.
        const QRectF r(s.points[0], s.points[1]);
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>")
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(s.size).arg(colour);
    }
    case Shape::Polygon: {
        QStringList points;
        // Fixed notation with two decimals keeps the star's computed corners short and free of
        // exponents.
        for (const QPointF &pt : s.points)
            points << QStringLiteral("%1,%2").arg(pt.x(), 0, 'f', 2).arg(pt.y(), 0, 'f', 2);
        return QStringLiteral("<polygon points=\"%1\" fill=\"%2\"/>").arg(points.join(QLatin1Char(' ')), colour);
    }
    case Shape::Ring:
        return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke=\"%4\" stroke-width=\"%5\"/>")
            .arg(s.points[0].x()).arg(s.points[0].y()).arg(s.size).arg(colour).arg(s.lineWidth);
    }
    return {};
}

bool writePng(const QString &theme, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing them also leaves the area outside the rounded
    // tile transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Grid units become pixels here: at size 16 the factor is 0.0625, so the tile's 232 units
    // cover 14.5 pixels.
    p.scale(qreal(size) / kGrid, qreal(size) / kGrid);
    for (const Shape &s : shapes())
        paint(p, s);
    p.end();
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
    // The folder has to exist before saving, as saving does not create it; mkpath() also succeeds
    // when it is already there.
    return QDir().mkpath(folder) && image.save(folder + QStringLiteral("/velmora.png"));
}

bool writeSvg(const QString &theme)
{
    const QString folder = theme + QStringLiteral("/scalable/apps");
    QFile f(folder + QStringLiteral("/velmora.svg"));
    if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                       .arg(kGrid);
    for (const Shape &s : shapes())
        text += QStringLiteral("  ") + svgElement(s) + QLatin1Char('\n');
    text += QStringLiteral("</svg>\n");
    return f.write(text.toUtf8()) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ICON_THEME_FOLDER\n", argv[0]);
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    bool ok = writeSvg(theme);
    // writePng() stands before the &&, so the remaining sizes are still tried after a failure,
    // while a single failure keeps ok false.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = writePng(theme, size) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write the icons into %s\n", argv[1]);
    return ok ? 0 : 1;
}
