#pragma once
// The parts of the main list's benchmark: the grid as the main window shows it, and
// the measures besides the per-view table (memory, the refresh after a save, the list
// report and the grid export).
#include "lists/list_loader.h"
#include "platform/grid.h"

#include <QLabel>

class BenchRegister;

// What every measure works on: the register, the main list's grid at its size in the
// main window, its status line and the search panel as a load reads it.
struct ListBench {
    BenchRegister &reg;
    Grid &grid;
    QLabel &status;
    ListLoader::Panel panel;
    ListRequest list; // the search and the order of the list, as the main window keeps them
    int runs = 3;
    ListCount *count = nullptr; // the count apart from the first screen, as the main window has it
    double lastCountSeconds = -1; // when the count of the last first screen arrived; -1: counted at once
};

// Scrolls the grid so that row `top` is its first row shown (as far as the grid
// scrolls) and reads every cell of the rows then shown; returns how many rows that
// was. A grid not laid out yet shows 20 rows.
int readScreen(Grid &grid, int top);

// Loads `view` as the main window does, with the search and order of `b.list`.
void loadView(ListBench &b, int view, ListCount *count = nullptr);

// Seconds from the start of a load of `view` until the cells of its first screen are
// read; the count, apart, is waited for after (lastCountSeconds: when it arrived).
double firstScreenSeconds(ListBench &b, int view);

// Resident memory before the first load of the whole list and after it is shown and
// read on screens at its start, middle and end.
void printMemory(ListBench &b);

// A document registered on a connection of its own, then the main window's refresh:
// reconnect, the load of 新登记文件 with its first screen, the overdue count.
void printRefreshAfterSave(ListBench &b);

// The list report's preview and the grid export of the whole list: time and how far
// memory rises.
void printOutput(ListBench &b);
