#pragma once
// The count of the main list's rows, for its status line ("当前共显示了 N 条记录") and
// its scroll bar's extent, counted on a connection of its own on another thread: the
// first screen of a view never waits for it. Until it arrives the grid holds the rows
// of the first page and the status line says the rows are being counted.
//
// A newer list supersedes an older count: only the count of the list the grid shows
// is ever shown. A count that fails shows no number (never 0): the status line says
// the rows could not be counted, and the grid keeps the rows it has (a lost server or
// a damaged file has told the user through its own message already).
#include "platform/work_apart.h"
#include "records/list_request.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Grid;
class QLabel;

class ListCount : public QObject {
    Q_OBJECT
public:
    ListCount(Grid *grid, QLabel *status, QObject *parent = nullptr);

    // The grid now shows the list of `request`, not yet counted: counts it at the
    // register's location. A count of an earlier list that still runs is let finish
    // and dropped.
    // With `showInStatus` false the count only gives the grid its rows (the status line
    // says something else meanwhile).
    void start(const ListRequest &request, bool showInStatus = true);
    // The grid now shows a list counted already: a count still running is dropped.
    void drop();
    // True while the list shown waits for its count.
    bool waiting() const { return waiting_; }

    static QString countingText();
    static QString failedText();

signals:
    // The count of the list shown has ended, shown or not.
    void counted();

private:
    void run(const ListRequest &request, quint64 list);
    void finish(quint64 list, std::optional<int> rows);

    QPointer<Grid> grid_;
    QPointer<QLabel> status_;
    quint64 shown_ = 0;      // the list the grid shows
    std::optional<ListRequest> next_; // a list to count once the running count ends
    bool waiting_ = false;
    bool showInStatus_ = true;
    WorkApart worker_{this}; // a count still running is waited for when this goes
};
