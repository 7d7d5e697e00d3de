/*
 * Lays the detail rows out on pages and paints a page at a time. The constructor settles the
 * columns; paginate() then measures rows only as far as a page needs and records each page's first
 * row in starts_. Between calls nextRow_ is the first row not yet placed and y_ the lower edge of
 * those placed, so pagination resumes where it stopped. Painting a page first paginates beyond it.
 */
#include "output/report/report_document.h"

#include "lists/text_rows.h"
#include "output/report/report_painter.h"

#include <QElapsedTimer>
#include <QPainter>

namespace Report {

namespace {
constexpr int kRowNumberField = -1;
}

// The data is kept as a plain pointer and read during painting, so it must stay valid as long as
// the document is used.
Document::Document(const Template &t, TextRows *data) : t_(t), data_(t.detail.present ? data : nullptr)
{
    rows_ = data_ ? data_->rowCount() : 0;
    resolveColumns();
    starts_ << 0;
    y_ = t_.detail.top + t_.detail.titleHeight;
    complete_ = rows_ == 0;
}

// The template's columns whose fields the recordset has, then (if the template asks
// for them) every other field; widths are scaled to fill the section.
void Document::resolveColumns()
{
    if (!t_.detail.present)
        return;
    QStringList named;
    for (const Report::Column &c : t_.detail.columns) {
        // Noted even when the recordset lacks the field, and before the "#" case, so the list
        // holds whatever the template names and the loop below adds only the rest.
        named << c.field;
        if (c.field == QLatin1String("#"))
            columns_.append({c.title, kRowNumberField, c.width, c.align});
        else if (const int field = data_ ? data_->fieldIndex(c.field) : -1; field >= 0)
            columns_.append({c.title, field, c.width, c.align});
    }
    if (data_ && t_.detail.otherColumnWidth > 0) {
        const QStringList fields = data_->fieldNames();
        for (int i = 0; i < fields.size(); ++i)
            if (!named.contains(fields[i]))
                columns_.append({fields[i], i, t_.detail.otherColumnWidth, Qt::AlignLeft | Qt::AlignVCenter});
    }
    double total = 0;
    for (const Column &c : columns_)
        total += c.width;
    // Widths of 20, 30 and 50 in a section 200 wide are doubled to 40, 60 and 100. A total of zero
    // gives zero widths instead of a division by zero.
    for (Column &c : columns_)
        c.width *= total > 0 ? t_.detail.width / total : 0;
}

QString Document::cell(int row, const Column &c)
{
    return c.field < 0 ? QString::number(row + 1) : data_->cell(row, c.field);
}

// The tallest wrapped cell decides. The line limit is applied before the padding, then the
// template's row height as a minimum, and the page's room last, so that it wins over the others.
double Document::rowHeight(int row)
{
    const Detail &d = t_.detail;
    const QFont font = qtFont(d.font);
    double h = 0;
    for (const Column &c : columns_)
        h = qMax(h, textHeight(font, cell(row, c), c.width - 2 * kPadding, true));
    if (d.maxRowLines > 0)
        h = qMin(h, d.maxRowLines * lineHeight(font));
    // A row never takes more than the room below the title row of the first page (the
    // smallest); what does not fit there ends in "…" in its cell.
    return qMin(qMax(h + kPadding, d.rowHeight), d.bottom - qMax(d.top, d.topFollowing) - d.titleHeight);
}

// Runs until the start of `page` is known or the rows end; a negative page means all rows. The
// budget is checked after a row is placed, so each call on an incomplete document advances by at
// least one row; a negative budget sets no limit.
void Document::paginate(int page, qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const Detail &d = t_.detail;
    while (!complete_ && (page < 0 || page >= starts_.size())) {
        const double h = rowHeight(nextRow_);
        // The 0.01 absorbs rounding: with the bottom at 200 and y_ at 190, a row of 10 stays and
        // one of 10.5 moves on. The second condition keeps a page from being closed before it has
        // a row, which would leave it empty.
        if (y_ + h > d.bottom + 0.01 && nextRow_ > starts_.last()) {
            starts_ << nextRow_;
            y_ = d.topFollowing + d.titleHeight;
        }
        y_ += h;
        complete_ = ++nextRow_ >= rows_;
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs)
            break;
    }
}

QString Document::pageText(const QString &text, int page) const
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString t = text;
    t.replace(QLatin1String("{page}"), QString::number(page + 1));
    // The total is known only once all rows are placed; until then "…" stands in for it.
    t.replace(QLatin1String("{pages}"), complete_ ? QString::number(starts_.size()) : QStringLiteral("…"));
    return t;
}

void Document::paintControls(QPainter &painter, double perMm, int page)
{
    for (const Control &c : t_.controls)
        if (page == 0 ? !c.followingOnly : c.everyPage || c.followingOnly)
            paintControl(painter, perMm, c, pageText(c.text, page));
}

void Document::paintRow(QPainter &painter, double perMm, double y, double height, const QStringList &cells, bool title)
{
    const Detail &d = t_.detail;
    const QFont font = qtFont(title ? d.titleFont : d.font);
    double x = d.left;
    painter.setPen(QPen(Qt::black, 0.25 * perMm));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < columns_.size(); ++i) {
        const QRectF box(x, y, columns_[i].width, height);
        painter.drawRect(QRectF(box.x() * perMm, box.y() * perMm, box.width() * perMm, box.height() * perMm));
        const int align = title ? int(Qt::AlignCenter) : columns_[i].align;
        // Side padding is taken twice and the vertical halves add up to one kPadding, matching
        // what rowHeight() allows for; change both together.
        const QRectF inner = box.adjusted(kPadding, kPadding * 0.5, -kPadding, -kPadding * 0.5);
        paintText(painter, perMm, inner, font, textFlags(align, true), fittedText(font, cells[i], inner));
        x += columns_[i].width;
    }
}

void Document::paintDetail(QPainter &painter, double perMm, int page)
{
    if (!t_.detail.present || columns_.isEmpty())
        return;
    // Asks for the following page's start, because that is where this page's rows end.
    paginate(page + 1);
    const Detail &d = t_.detail;
    QStringList titles;
    for (const Column &c : columns_)
        titles << c.title;
    double y = detailTop(page);
    paintRow(painter, perMm, y, d.titleHeight, titles, true);
    y += d.titleHeight;
    // A page past the last one gets the title row only.
    if (page >= starts_.size())
        return;
    // With starts 0, 12 and 25, page 1 paints rows 12 to 24. The last page has no successor and
    // ends at nextRow_, by then the row count.
    const int end = page + 1 < starts_.size() ? starts_[page + 1] : nextRow_;
    for (int row = starts_[page]; row < end; ++row) {
        QStringList cells;
        for (const Column &c : columns_)
            cells << cell(row, c);
        // Measured by the same function as in paginate(), so the painted rows fill the space
        // reserved for them.
        const double h = rowHeight(row);
        paintRow(painter, perMm, y, h, cells, false);
        y += h;
    }
}

void Document::paintPage(QPainter &painter, double perMm, int page)
{
    paintDetail(painter, perMm, page); // first: it may complete the page count the footer shows
    paintControls(painter, perMm, page);
}

} // namespace Report
