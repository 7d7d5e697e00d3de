/*
 * Reads a report template from a JSON file into a Template. load() goes through the root object
 * and hands each part to a helper, which fills gaps with defaults; fonts are inherited from the
 * root through the detail section to its titles. An unreadable file, a root that is not an object
 * or an unknown control kind makes the load fail. The result is built in a local Template and
 * copied out only at the end, so a failure leaves the caller's template untouched.
 */
#include "output/report/report_template.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Report {

namespace {

const QHash<QString, Kind> &kinds()
{
    // Kind names are matched exactly, including case. A new kind needs an entry here and a case in
    // paintControl().
    static const QHash<QString, Kind> k = {
        {QStringLiteral("memo"), Kind::Memo},       {QStringLiteral("static"), Kind::Static},
        {QStringLiteral("shape"), Kind::Shape},     {QStringLiteral("barcode"), Kind::Barcode},
        {QStringLiteral("line"), Kind::Line},       {QStringLiteral("frame"), Kind::Frame},
        {QStringLiteral("picture"), Kind::Picture},
    };
    return k;
}

FontStyle font(const QJsonValue &v, const FontStyle &fallback)
{
    // Starts from the inherited style and replaces just size and boldness, so the family always
    // comes from the fallback. A missing font object changes nothing.
    FontStyle f = fallback;
    const QJsonObject o = v.toObject();
    f.pointSize = o.value(QLatin1String("size")).toDouble(f.pointSize);
    f.bold = o.value(QLatin1String("bold")).toBool(f.bold);
    return f;
}

int alignment(const QJsonObject &o, int fallback)
{
    // The two directions are kept apart so that giving one leaves the other alone: "align":
    // "right" over left and middle becomes right and middle. An unknown word also keeps the
    // fallback.
    int h = fallback & Qt::AlignHorizontal_Mask, v = fallback & Qt::AlignVertical_Mask;
    const QString a = o.value(QLatin1String("align")).toString();
    if (a == QLatin1String("left"))
        h = Qt::AlignLeft;
    else if (a == QLatin1String("center"))
        h = Qt::AlignHCenter;
    else if (a == QLatin1String("right"))
        h = Qt::AlignRight;
    const QString va = o.value(QLatin1String("valign")).toString();
    if (va == QLatin1String("top"))
        v = Qt::AlignTop;
    else if (va == QLatin1String("middle"))
        v = Qt::AlignVCenter;
    else if (va == QLatin1String("bottom"))
        v = Qt::AlignBottom;
    return h | v;
}

QRectF box(const QJsonObject &o)
{
    // Missing numbers become 0, so an incomplete box loads without an error.
    return QRectF(o.value(QLatin1String("x")).toDouble(), o.value(QLatin1String("y")).toDouble(),
                  o.value(QLatin1String("w")).toDouble(), o.value(QLatin1String("h")).toDouble());
}

bool control(const QJsonObject &o, const FontStyle &baseFont, Control *c, QString *error)
{
    const QString kind = o.value(QLatin1String("kind")).toString();
    // A missing kind reads as an empty string and is refused here as well, before anything is
    // written to the control.
    if (!kinds().contains(kind)) {
        *error = QStringLiteral("控件“%1”的种类“%2”无法识别").arg(o.value(QLatin1String("name")).toString(), kind);
        return false;
    }
    c->kind = kinds().value(kind);
    c->name = o.value(QLatin1String("name")).toString();
    c->box = box(o);
    c->font = font(o.value(QLatin1String("font")), baseFont);
    c->align = alignment(o, Qt::AlignLeft | Qt::AlignVCenter);
    c->wrap = o.value(QLatin1String("wrap")).toBool(false);
    c->border = o.value(QLatin1String("border")).toBool(false);
    c->visible = o.value(QLatin1String("visible")).toBool(true);
    c->everyPage = o.value(QLatin1String("every_page")).toBool(false);
    c->followingOnly = o.value(QLatin1String("following_only")).toBool(false);
    c->text = o.value(QLatin1String("text")).toString();
    c->ellipse = o.value(QLatin1String("shape")).toString() == QLatin1String("ellipse");
    // In millimetres, like the box; paintControl() multiplies it by its scale.
    c->lineWidth = o.value(QLatin1String("line_width")).toDouble(0.3);
    return true;
}

Detail detail(const QJsonObject &o, const FontStyle &baseFont)
{
    Detail d;
    // Set even for an empty object, since load() calls this whenever the template has a detail
    // entry.
    d.present = true;
    d.left = o.value(QLatin1String("x")).toDouble(d.left);
    d.width = o.value(QLatin1String("w")).toDouble(d.width);
    d.top = o.value(QLatin1String("top")).toDouble(d.top);
    // Falls back to the top read just above, so the order matters: a top of 60 without its own
    // value for later pages gives 60 there too.
    d.topFollowing = o.value(QLatin1String("top_following")).toDouble(d.top);
    d.bottom = o.value(QLatin1String("bottom")).toDouble(d.bottom);
    d.titleHeight = o.value(QLatin1String("title_height")).toDouble(d.titleHeight);
    d.rowHeight = o.value(QLatin1String("row_height")).toDouble(d.rowHeight);
    d.maxRowLines = o.value(QLatin1String("max_row_lines")).toDouble(0);
    d.font = font(o.value(QLatin1String("font")), baseFont);
    // Titles default to the detail font in bold; a title font of its own can still change the size
    // or switch bold off.
    FontStyle bold = d.font;
    bold.bold = true;
    d.titleFont = font(o.value(QLatin1String("title_font")), bold);
    d.otherColumnWidth = o.value(QLatin1String("other_column_width")).toDouble(0);
    for (const QJsonValue &cv : o.value(QLatin1String("columns")).toArray()) {
        const QJsonObject co = cv.toObject();
        Column c;
        c.title = co.value(QLatin1String("title")).toString();
        // A column that names no field uses its title as the field name.
        c.field = co.value(QLatin1String("field")).toString(c.title);
        c.width = co.value(QLatin1String("w")).toDouble(c.width);
        c.align = alignment(co, Qt::AlignLeft | Qt::AlignVCenter);
        d.columns << c;
    }
    return d;
}

void page(const QJsonObject &o, Template *t)
{
    t->landscape = o.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    // The file gives the upright sheet even for landscape, so 210 x 297 is stored as 297 x 210.
    // ReportEngine::setUpDevice() relies on this and turns it back. Any other orientation word
    // means portrait.
    const QSizeF portrait(o.value(QLatin1String("width")).toDouble(210), o.value(QLatin1String("height")).toDouble(297));
    t->page = t->landscape ? portrait.transposed() : portrait;
}

} // namespace

QString reportFontFamily() { return QStringLiteral("WenQuanYi Micro Hei"); }

bool load(const QString &path, Template *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("报表模板文件“%1”不存在或无法读取").arg(path);
        return false;
    }
    QJsonParseError parseError;
    // Reads at most 4 MiB; a longer file is cut off there and will normally fail to parse.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 * 1024 * 1024), &parseError);
    // Covers both a parse error, which gives an empty document, and valid JSON with another root,
    // such as a list.
    if (!doc.isObject()) {
        *error = QStringLiteral("报表模板文件“%1”格式错误（第%2个字符处：%3）")
                     .arg(path)
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    Template t;
    t.path = path;
    t.title = root.value(QLatin1String("title")).toString();
    page(root.value(QLatin1String("page")).toObject(), &t);
    // The base for controls and detail alike: 10 points and not bold unless the template says
    // otherwise.
    const FontStyle baseFont = font(root.value(QLatin1String("font")), FontStyle{reportFontFamily(), 10, false});
    for (const QJsonValue &v : root.value(QLatin1String("controls")).toArray()) {
        Control c;
        // One bad control rejects the whole template. The helper leaves its reason in `error`,
        // which is then wrapped in a message with the path, so `error` must not be null.
        if (!control(v.toObject(), baseFont, &c, error)) {
            *error = QStringLiteral("报表模板文件“%1”格式错误：%2").arg(path, *error);
            return false;
        }
        t.controls << c;
    }
    // Tests for the key itself, so a template without it keeps the default Detail.
    if (root.contains(QLatin1String("detail")))
        t.detail = detail(root.value(QLatin1String("detail")).toObject(), baseFont);
    *out = t;
    return true;
}

} // namespace Report
