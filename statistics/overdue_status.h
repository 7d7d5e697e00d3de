#pragma once
// The main window's overdue count, "超期未返回文件：N件（超过D天）", counted on a
// connection of its own on another thread. On a large register the count takes longer
// than the list's first screen; the window stays free while it runs.
//
// The label keeps its last text until a count succeeds: a count that cannot reach the
// register shows nothing new (a lost server has its own message).
#include "platform/work_apart.h"

#include <QObject>
#include <QPointer>

class QLabel;

class OverdueStatus : public QObject {
    Q_OBJECT
public:
    explicit OverdueStatus(QLabel *label, QObject *parent = nullptr);
    // Waits for a count that still runs.
    ~OverdueStatus() override;

    // Counts again, at the register's location, today and the set days as they are
    // now. A call while a count runs counts once more after it, and only that newest
    // count is shown.
    void update();

signals:
    // The newest count has ended, shown or not.
    void counted();

private:
    void start();
    void finish(std::optional<int> count, int days);

    QPointer<QLabel> label_;
    bool again_ = false;
    WorkApart worker_{this};
};
