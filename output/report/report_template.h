#pragma once
// A report template: the page, the named controls with their place and look, the
// ruling of the form, and an optional detail section whose columns are bound to the
// fields of a recordset. Templates are JSON files; report/README.md describes them.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

namespace Report {

enum class Kind { Memo, Static, Shape, Barcode, Line, Frame, Picture };

struct FontStyle {
    QString family;
    double pointSize = 10;
    bool bold = false;
};

struct Control {
    Kind kind = Kind::Static;
    QString name;
    QRectF box;             // millimetres from the page's top-left corner; a line runs
                            // from the box's top-left to its bottom-right corner
    FontStyle font;
    int align = 0;          // Qt::Alignment flags
    bool wrap = false;      // long text wraps inside the box (and shrinks if it must)
    bool border = false;
    bool visible = true;
    bool everyPage = false; // drawn on every page, not only the first
    bool followingOnly = false; // drawn on every page but the first (a continuation heading)
    QString text;           // "{page}" and "{pages}" become the page number and count
    bool ellipse = false;   // shape box: an ellipse rather than a rectangle
    double lineWidth = 0.3; // millimetres
    // Picture: what the program draws into the box, on the device's painter, the box
    // given in the device's pixels (vector drawing stays vector in a PDF).
    std::function<void(QPainter &, const QRectF &)> drawing;
};

struct Column {
    QString title;
    double width = 20; // millimetres, scaled with the others to the section's width
    QString field;     // recordset field; "#" is the row number
    int align = 0;
};

struct Detail {
    bool present = false;
    double left = 15, width = 180;   // millimetres
    double top = 20;                 // where the title row starts on the first page
    double topFollowing = 20;        // ... and on every following page
    double bottom = 280;             // rows end above this line
    double titleHeight = 8;
    double rowHeight = 7;            // least height of a row; rows grow with wrapped text
    double maxRowLines = 0;          // 0: as many lines as the text needs
    FontStyle font, titleFont;
    QList<Column> columns;
    double otherColumnWidth = 0;     // fields no column names: appended this wide; 0 leaves them out
};

struct Template {
    QString path;
    QSizeF page{210, 297}; // millimetres, already turned for the orientation
    bool landscape = false;
    QString title;         // the document name of print jobs
    QList<Control> controls;
    Detail detail;
};

// Reads a template; on failure `error` says why in words for the user.
bool load(const QString &path, Template *out, QString *error);

// The font every report text is set in.
QString reportFontFamily();

} // namespace Report
