// The counts of the statistics window and of the overdue list on a large register,
// against the engine running the same grouped statement on its own (stepping every
// row and reading every column), and the time the chart takes to show once the counts
// are there.
//
//   build/bench/bench_statistics [--server] [--documents N] [--hand-overs N]
//   build/bench/bench_statistics [--server] [documents] [hand-overs per document]
//
// With --server the register is a database on a private PostgreSQL server started for
// the run, and the engine's own time is the translated statement run through libpq.
#include "bench/bench_register.h"
#include "bench/bench_setup.h"
#include "records/connection.h"
#include "records/engine.h"
#include "statistics/statistics_chart.h"
#include "tables/overdue.h"
#include "tables/statistics.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using Statistics::Grouping;

double seconds(const std::function<void()> &work)
{
    return medianSeconds([&] {
        work();
        return true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [onServer, documents, perDocument] = benchSize(argc, argv);
    BenchRegister s;
    if (!s.make(onServer, documents, perDocument))
        return 1;
    std::printf("register: %d documents, %d hand-overs%s\n", documents, documents * perDocument, onServer ? " (server)" : "");
    const auto alone = [&](const QString &sql) {
        return seconds([&] { s.alone ? libpqSeconds(s.alone, s.db.engine()->translate(sql)) : engineSeconds(s.db, sql); });
    };
    const Statistics::Period period{QDate(2016, 1, 1), QDate(2025, 12, 31)};
    QChartView view;
    view.resize(576, 476);
    std::printf("%-12s %6s %11s %11s %7s %11s\n", "grouping", "rows", "engine ms", "counts ms", "ratio", "chart ms");
    double worst = 0, slowestChart = 0;
    for (int g = 0; g < Statistics::groupingNames().size(); ++g) {
        const double e = alone(Statistics::groupedStatement(Grouping(g), period));
        Statistics::Table table;
        const double c = seconds([&] { table = Statistics::count(s.db, Grouping(g), period); });
        // The chart made and painted once, as the window shows it after the counts.
        const double chart = seconds([&] {
            QChart *old = view.chart();
            view.setChart(StatisticsChart::build(table, QStringLiteral("收文统计")));
            delete old;
            (void)view.grab();
        });
        worst = std::max(worst, c / e);
        slowestChart = std::max(slowestChart, chart);
        std::printf("%-12d %6lld %11.1f %11.1f %7.2f %11.1f\n", g, qlonglong(table.groups.size()), e * 1000, c * 1000,
                    c / e, chart * 1000);
    }
    const QDate today(2026, 12, 13);
    const double le = alone(Overdue::listQuery(today, 3));
    const double l = seconds([&] { (void)Overdue::list(s.db, today, 3); });
    const double ce = alone(Overdue::countQuery(today, 3));
    const double c = seconds([&] { (void)Overdue::count(s.db, today, 3); });
    std::printf("overdue list: engine %.1f ms, list %.1f ms, ratio %.2f\n", le * 1000, l * 1000, l / le);
    std::printf("overdue count: engine %.1f ms, count %.1f ms, ratio %.2f\n", ce * 1000, c * 1000, c / ce);
    std::printf("worst grouping ratio: %.2f (target: 1.5); slowest chart: %.1f ms (target: 300)\n", worst,
                slowestChart * 1000);
    return 0;
}
