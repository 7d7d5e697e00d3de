#pragma once
// A filled template laid out on pages. The detail rows are split into pages only as
// far as someone asks, so the first page of a very long list is ready at once; the
// page count is known once pagination has reached the last row.
#include "output/report/report_template.h"

#include <QHash>
#include <QVector>

class QPainter;
class TextRows;

namespace Report {


class Document {
public:
    // `data` may be null (a form without a detail section); both must outlive this.
    Document(const Template &t, TextRows *data);

    QSizeF pageSize() const { return t_.page; }
    bool landscape() const { return t_.landscape; }

    // Lays out pages until `page` (from 0) is known or `budgetMs` has passed (-1: no
    // limit); -1 as page lays out everything.
    void paginate(int page, qint64 budgetMs = -1);
    bool complete() const { return complete_; }
    int knownPages() const { return starts_.size(); }

    // Paints one page on a painter whose device has `perMm` pixels to the millimetre.
    void paintPage(QPainter &painter, double perMm, int page);

private:
    struct Column {
        QString title;
        int field; // -1 for the row number
        double width;
        int align;
    };
    void resolveColumns();
    double rowHeight(int row);
    QString cell(int row, const Column &c);
    double detailTop(int page) const { return page == 0 ? t_.detail.top : t_.detail.topFollowing; }
    void paintControls(QPainter &painter, double perMm, int page);
    void paintDetail(QPainter &painter, double perMm, int page);
    void paintRow(QPainter &painter, double perMm, double y, double height, const QStringList &cells, bool title);
    QString pageText(const QString &text, int page) const;

    const Template &t_;
    TextRows *data_;
    QVector<Column> columns_;
    QVector<int> starts_; // first row of each page laid out so far
    int rows_ = 0;
    int nextRow_ = 0;     // first row not yet placed on a page
    double y_ = 0;        // where that row would go on the last page
    bool complete_ = false;
};

} // namespace Report
