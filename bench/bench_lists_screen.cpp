// The main list as the user sees it: the rows of one screen, and what the program
// holds in memory while the list is shown.
#include "bench/bench_lists.h"

#include "bench/bench_memory.h"
#include "bench/bench_setup.h"
#include "lists/list_count.h"
#include "session/session.h"

#include <QCoreApplication>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

// Loads a view into the grid and reads back the cells on screen, for timing and memory figures.
// Both measures call loadView first and then readScreen, which works on whatever rows the grid
// holds. They share one ListBench, so the view set by a load, and the search mode None set by
// printMemory, stay in it afterwards.
constexpr int kRowsWithoutLayout = 20;

// Everything the screen's cells hold, so reading them is not optimised away.
qsizetype g_characters = 0;

} // namespace

int readScreen(Grid &grid, int top)
{
    GridModel *m = grid.grid();
    const int rows = m->rowCount();
    if (rows == 0)
        return 0;
    grid.scrollTo(m->index(std::clamp(top, 0, rows - 1), 0), QAbstractItemView::PositionAtTop);
    int first = grid.rowAt(0);
    int last = grid.rowAt(grid.viewport()->height() - 1);
    // rowAt gives -1 where no row lies. With top 990 of 1000 rows this takes 990 to 1009, which
    // the limit below cuts to 999.
    if (first < 0) {
        first = std::clamp(top, 0, rows - 1);
        last = first + kRowsWithoutLayout - 1;
    }
    // A negative last means the rows end above the viewport's bottom edge, so reading runs to the
    // final row.
    last = std::min(last < 0 ? rows - 1 : last, rows - 1);
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            g_characters += m->cell(r, c).size();
    return last - first + 1;
}

void loadView(ListBench &b, int view, ListCount *count)
{
    b.list.view = view;
    ListLoader::load(b.list, b.panel, b.reg.db, &b.grid, &b.status, count);
}

double firstScreenSeconds(ListBench &b, int view)
{
    QElapsedTimer t;
    t.start();
    loadView(b, view, b.count);
    readScreen(b.grid, 0);
    const double first = t.nsecsElapsed() / 1e9;
    // Cleared on each call, or a count that came at once would keep the previous run's time.
    b.lastCountSeconds = -1;
    if (b.count && b.count->waiting()) {
        while (b.count->waiting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        b.lastCountSeconds = t.nsecsElapsed() / 1e9;
    }
    return first;
}

void printMemory(ListBench &b)
{
    b.list.mode = ListSearch::None;
    // Free heap pages go back to the system first, so memory left from earlier work does not
    // inflate the starting figure.
    malloc_trim(0);
    resetPeak();
    const double before = residentMb();
    loadView(b, ListView::AllDocuments);
    const int shown = readScreen(b.grid, 0);
    (void)b.grid.grab(); // painted, as on screen
    const double first = residentMb();
    const int rows = b.grid.grid()->rowCount();
    // The second value is one past the last row; readScreen clamps it.
    for (int top : {rows / 2, rows}) {
        readScreen(b.grid, top);
        (void)b.grid.grab();
    }
    const double after = residentMb();
    std::printf("memory, whole list (%d rows, %d on a screen): %.1f MB before the load, %.1f MB with the first screen "
                "shown, %.1f MB after the middle and the end; growth %.1f MB, at the peak %.1f MB "
                "(target: under 50 MB)\n",
                rows, shown, before, first, after, after - before, peakMb() - before);
}
