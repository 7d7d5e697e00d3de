#include "lists/list_count.h"

#include "lists/list_loader.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/row_stream.h"

#include <QLabel>

ListCount::ListCount(Grid *grid, QLabel *status, QObject *parent) : QObject(parent), grid_(grid), status_(status) {}

ListCount::~ListCount()
{
    // Its result, posted to this object, is dropped with it.
    if (worker_.joinable())
        worker_.join();
}

QString ListCount::countingText() { return QStringLiteral("正在统计记录数……"); }
QString ListCount::failedText() { return QStringLiteral("记录数未能统计"); }

void ListCount::start(const QString &statement, bool showInStatus)
{
    ++shown_;
    waiting_ = true;
    showInStatus_ = showInStatus;
    if (status_ && showInStatus)
        status_->setText(countingText());
    if (worker_.joinable()) {
        next_ = statement; // counted as soon as the running count ends
        return;
    }
    run(statement, shown_);
}

void ListCount::drop()
{
    ++shown_;
    waiting_ = false;
    next_.clear();
}

void ListCount::run(const QString &statement, quint64 list)
{
    // The location is read here, on the main thread.
    const RecordStore::Location at = RecordStore::location();
    worker_ = std::thread([this, at, statement, list] {
        std::optional<int> rows;
        {
            Connection own;
            if (RecordStore::connectTo(own, at)) {
                const int n = RowStream::count(&own, statement);
                if (n >= 0)
                    rows = n;
            }
        }
        QMetaObject::invokeMethod(this, [this, list, rows] { finish(list, rows); }, Qt::QueuedConnection);
    });
}

void ListCount::finish(quint64 list, std::optional<int> rows)
{
    worker_.join(); // it ends with posting this
    if (!next_.isEmpty()) {
        const QString statement = std::exchange(next_, QString());
        run(statement, shown_);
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
