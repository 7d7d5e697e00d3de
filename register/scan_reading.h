#pragma once
// Reads the words of the register's scans that are due (ScanTexts), in the background:
// one scan at a time, on a connection of its own on another thread, each in the reader
// child of ScanText (at the lowest priority), the newest document's first. Started after
// sign-in and woken after every change to the register (an upload's 保存, a restore).
// A file the reader cannot read is marked so and never read again; a stored path whose
// file is missing is passed over until the next start; when the recognition data is not
// installed the reading stops until the next start, everything left due. The status
// line says how many scans are still to be read and is empty when none is left. Going
// away ends the reading running: its scan stays due.
#include "platform/work_apart.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>

class QLabel;

class ScanReading : public QObject {
    Q_OBJECT
public:
    explicit ScanReading(QLabel *status, QObject *parent = nullptr);
    ~ScanReading() override;

    // Reads what is due, if it is not reading already (then it looks again when the
    // scan in hand is done).
    void wake();
    bool reading() const { return worker_.running(); }

    // "正在读取附件文字，还有 N 个".
    static QString leftText(int left);

signals:
    // Nothing due is left that this run can read.
    void idle();

private:
    // What one step on the worker's connection came to.
    struct Step {
        QString passedOver;      // a stored path whose file was not found
        bool noRecogniser = false;
        std::optional<int> left; // scans still due that this run may read
    };
    // With `countOnly`, only counts what is due (so the status line says it before
    // the first scan is read).
    static Step readNext(Connection &db, const QSet<QString> &passedOver, const std::atomic<bool> &ending,
                         bool countOnly);
    void next(bool countOnly = false);
    void stepped(const std::optional<Step> &step);
    void show(int left);

    QPointer<QLabel> status_;
    QSet<QString> passedOver_;
    bool again_ = false;   // woken while reading
    bool stopped_ = false; // no recognition data: nothing more in this run
    std::atomic<bool> ending_{false};
    WorkApart worker_{this};
};
