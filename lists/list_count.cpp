/*
 * Gets a list's row count through a worker and passes it to the grid and the status label. One
 * count runs at a time, and a newer request waits in `next_`, replacing any already there. Each
 * start or drop raises `shown_`, so a result carrying an older number is discarded.
 */
#include "lists/list_count.h"

#include "lists/list_loader.h"
#include "platform/grid.h"
#include "records/row_stream.h"

#include <QLabel>

ListCount::ListCount(Grid *grid, QLabel *status, QObject *parent) : QObject(parent), grid_(grid), status_(status) {}

QString ListCount::countingText() { return QStringLiteral("正在统计记录数……"); }
QString ListCount::failedText() { return QStringLiteral("记录数未能统计"); }

void ListCount::start(const ListRequest &request, bool showInStatus)
{
    ++shown_;
    waiting_ = true;
    showInStatus_ = showInStatus;
    if (status_ && showInStatus)
        status_->setText(countingText());
    if (worker_.running()) {
        next_ = request; // counted as soon as the running count ends
        return;
    }
    run(request, shown_);
}

void ListCount::drop()
{
    // The running count is not stopped; its number just no longer matches.
    ++shown_;
    waiting_ = false;
    next_.reset();
}

void ListCount::run(const ListRequest &request, quint64 list)
{
    worker_.start<int>([request](Connection &own) { return RowStream::listCount(&own, request); },
                       [this, list](std::optional<int> rows) {
                           // A negative count is treated as a failed one and never reaches the
                           // grid.
                           finish(list, rows && *rows >= 0 ? rows : std::nullopt);
                       });
}

void ListCount::finish(quint64 list, std::optional<int> rows)
{
    // With lists 1, 2 and 3 started during count 1, only 3 is run next.
    if (next_) {
        const ListRequest request = *std::exchange(next_, std::nullopt);
        run(request, shown_);
        return;
    }
    if (list != shown_)
        return; // a list shown no longer
    waiting_ = false;
    if (rows && grid_)
        grid_->grid()->rowsCounted(*rows);
    if (status_ && showInStatus_)
        status_->setText(rows && grid_ ? ListLoader::statusText(grid_->grid()->rowCount()) : failedText());
    emit counted();
}
