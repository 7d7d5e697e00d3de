#include "statistics/statistics_chart.h"

#include <QBarCategoryAxis>
#include <QHorizontalBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>

namespace StatisticsChart {

namespace {

// The report font, so Chinese copied out of a PDF comes back as the same characters.
QFont font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QBarSet *barSet(const QString &name, const QColor &colour)
{
    auto *set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    set->setLabelFont(font(10));
    set->setLabelColor(Qt::black);
    return set;
}

// Names down the left side, where long ones have room; the counts along the bottom.
void addAxes(QChart *chart, QAbstractBarSeries *series, const QStringList &labels, qint64 most)
{
    auto *names = new QBarCategoryAxis;
    names->append(labels);
    names->setLabelsFont(font(11));
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto *counts = new QValueAxis;
    // Whole numbers on the axis: a top that divides into the ticks.
    const int ticks = 6;
    const qint64 step = qMax<qint64>(1, (most + ticks - 2) / (ticks - 1));
    counts->setRange(0, double(step * (ticks - 1)));
    counts->setTickCount(ticks);
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setLabelsFont(font(11));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
}

} // namespace

QString emptyText(const Statistics::Table &table)
{
    return table.hasStillOut() ? QStringLiteral("所选时段内的文件没有传阅记录") : QStringLiteral("所选时段内没有收文");
}

QChart *build(const Statistics::Table &table, const QString &title)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitleFont(font(15, true));
    chart->legend()->setFont(font(11));
    chart->setBackgroundRoundness(0);
    if (table.total == 0) {
        chart->setTitle(title + QStringLiteral("：") + emptyText(table));
        chart->legend()->hide();
        return chart;
    }
    chart->setTitle(title);
    auto *series = new QHorizontalBarSeries;
    QBarSet *counts = barSet(table.countTitle(), QColor(0x3a, 0x6e, 0xa5));
    QBarSet *out = table.hasStillOut() ? barSet(QStringLiteral("未返回"), QColor(0xc8, 0x50, 0x3c)) : nullptr;
    QStringList labels;
    qint64 most = 0;
    // The bars run from the bottom up: the table's first row goes last, to stand on top.
    for (auto it = table.groups.crbegin(); it != table.groups.crend(); ++it) {
        const Statistics::Group &g = *it;
        labels << g.label;
        *counts << double(g.count);
        if (out)
            *out << double(g.stillOut);
        most = qMax(most, g.count);
    }
    series->append(counts);
    if (out)
        series->append(out);
    series->setLabelsVisible(table.groups.size() <= 24);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    addAxes(chart, series, labels, most);
    chart->legend()->setVisible(out != nullptr);
    chart->legend()->setAlignment(Qt::AlignTop);
    return chart;
}

void paint(const Statistics::Table &table, const QString &title, QPainter &painter, const QRectF &target)
{
    // Laid out at a screen-like size with the page's proportions, then scaled into
    // the box: the scene draws paths and text, never a picture of them.
    const QSizeF layout(800, 800 * target.height() / qMax(1.0, target.width()));
    QGraphicsScene scene;
    QChart *chart = build(table, title);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layout));
    scene.setSceneRect(QRectF(QPointF(0, 0), layout));
    painter.save();
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    painter.restore();
}

} // namespace StatisticsChart
