// What the main window does after another window saved a document: reconnect and
// load the list again, while the overdue hand-overs for the status line are counted
// beside them on a connection of their own.
#include "bench/bench_lists.h"

#include "bench/bench_register.h"
#include "bench/bench_setup.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/record_store.h"
#include "session/session.h"
#include "statistics/overdue_status.h"
#include "tables/documents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <cstdio>
#include <vector>

namespace {

// A document as the register window stores it.
Document newDocument(const QDateTime &now)
{
    Document d;
    d.set(QStringLiteral("登记人"), QStringLiteral("admin"));
    d.set(QStringLiteral("来文时间"), now);
    d.set(QStringLiteral("发文时间"), now.addDays(-2));
    d.set(QStringLiteral("来文单位"), QStringLiteral("上海市教育局"));
    d.set(QStringLiteral("来文字号"), QStringLiteral("上发〔2026〕1号"));
    d.set(QStringLiteral("来源途径"), QStringLiteral("机要送达"));
    d.set(QStringLiteral("来文份数"), qint32(1));
    d.set(QStringLiteral("来文页数"), qint32(4));
    d.set(QStringLiteral("秘级"), QStringLiteral("明电"));
    d.set(QStringLiteral("缓急程度"), QStringLiteral("平急"));
    d.set(QStringLiteral("来文标题"), QStringLiteral("关于做好2027年安全生产工作的通知"));
    d.set(QStringLiteral("来文摘要"), QStringLiteral("为进一步做好安全生产工作，现将有关事项通知如下。"));
    return d;
}

} // namespace

void printRefreshAfterSave(ListBench &b)
{
    Connection clerk;
    if (!RecordStore::connect(clerk)) {
        std::printf("refresh after save: no second connection\n");
        return;
    }
    b.list.mode = ListSearch::None;
    std::vector<double> save, reconnect, load, windowFree, overdueShown;
    QLabel overdueLabel;
    OverdueStatus status(&overdueLabel);
    bool counted = false;
    QObject::connect(&status, &OverdueStatus::counted, [&] { counted = true; });
    for (int run = 0; run < b.runs; ++run) {
        const QDateTime now = services().now();
        save.push_back(milliseconds([&] {
            QString number = Documents::nextNumber(clerk, now.date().year());
            if (!Documents::registerNew(clerk, number, now.date().year(), newDocument(now)))
                std::printf("refresh after save: the document was not stored\n");
        }));
        // As the window does it: the overdue count starts on its own connection, the
        // list is reloaded beside it, and the count is shown when it ends.
        QElapsedTimer sinceSave;
        sinceSave.start();
        counted = false;
        status.update();
        reconnect.push_back(milliseconds([&] { WindowParts::reconnect(b.reg.db); }));
        load.push_back(milliseconds([&] {
            loadView(b, ListView::NewlyRegistered);
            readScreen(b.grid, 0);
        }));
        windowFree.push_back(sinceSave.nsecsElapsed() / 1e6);
        while (!counted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        overdueShown.push_back(sinceSave.nsecsElapsed() / 1e6);
    }
    std::printf("refresh after save (the save itself %.1f ms): reconnect %.1f ms, load of 新登记文件 (%d rows) with "
                "its first screen %.1f ms; the list on screen and the window free after %.1f ms (target: under "
                "100 ms at 100,000 documents); the overdue count (%s), counted beside them on its own "
                "connection, on screen after %.1f ms\n",
                median(save), median(reconnect), b.grid.grid()->rowCount(), median(load), median(windowFree),
                qPrintable(overdueLabel.text()), median(overdueShown));
}
