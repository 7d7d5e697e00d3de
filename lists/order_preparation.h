#pragma once
// A list sorted by a text is read through order keys the file keeps beside the
// documents. After another program wrote many documents (an old register restored, a
// copy of the file from elsewhere) the keys of all of them are due, and computing them
// takes about 45 seconds for a million documents: they are computed here, on a
// connection of its own on another thread, while the window stays free. Meanwhile the
// list shows in the order of its register numbers and the status line says how far
// the order is prepared; when the keys are ready the list is loaded again in its order.
#include "platform/work_apart.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class QLabel;

class OrderPreparation : public QObject {
    Q_OBJECT
public:
    OrderPreparation(QLabel *status, QObject *parent = nullptr);
    // Stops the computing after its current step and waits for it.
    ~OrderPreparation() override;

    // Prepares the order of a list sorted by `sortColumn` (named in the status line),
    // unless it is being prepared already.
    void start(const QString &sortColumn);
    bool running() const { return worker_.running(); }

    static QString progressText(const QString &sortColumn, int percent);
    static QString failedText(const QString &sortColumn);

signals:
    // The keys are computed: a list sorted by a text reads in its order now.
    void ready();
    // They could not be computed now (the file is busy, read-only or damaged); the
    // list stays as shown, and the next load tries again.
    void failed();

private:
    void showProgress(int percent);
    void finish(bool done);

    QPointer<QLabel> status_;
    QString sortColumn_;
    std::atomic<bool> stop_{false};
    WorkApart worker_{this}; // waited for when this goes, after stop_ is set
};
