#pragma once
// Work on the register that a window must not wait for (a count, order keys), one piece
// at a time on a connection of its own on another thread. Its result comes back on the
// thread of the object that owns it; that object outlives the work, since this waits
// for the work when it goes.
#include "records/connection.h"
#include "records/record_store.h"

#include <QObject>

#include <functional>
#include <optional>
#include <thread>

class WorkApart {
public:
    explicit WorkApart(QObject *owner) : owner_(owner) {}
    ~WorkApart() { wait(); }
    WorkApart(const WorkApart &) = delete;
    WorkApart &operator=(const WorkApart &) = delete;

    // From the start of a piece of work until its result has been handed back.
    bool running() const { return worker_.joinable(); }

    // Runs `work` on a connection to the register where it is now (the location is read
    // here, on the caller's thread); `done` gets what it gave, or nothing when the
    // register could not be reached, on the owner's thread. Not while running().
    template <typename Result>
    void start(std::function<Result(Connection &)> work, std::function<void(std::optional<Result>)> done)
    {
        const RecordStore::Location at = RecordStore::location();
        worker_ = std::thread([this, at, work = std::move(work), done = std::move(done)] {
            std::optional<Result> result;
            {
                Connection own;
                if (RecordStore::connectTo(own, at))
                    result = work(own);
            }
            QMetaObject::invokeMethod(
                owner_,
                [this, result, done] {
                    wait(); // it ends with posting this
                    done(result);
                },
                Qt::QueuedConnection);
        });
    }

    void wait()
    {
        if (worker_.joinable())
            worker_.join();
    }

private:
    QObject *owner_;
    std::thread worker_;
};
