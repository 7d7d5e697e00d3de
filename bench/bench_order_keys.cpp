// A register whose order keys are all due (written by another program, as generated
// here), sorted by 来文单位 in the main window: the time until the list shows at once
// (in the order of its register numbers), until it shows in its order, and the longest
// the window's event loop was held meanwhile (target: under 100 ms).
//
//   build/bench/bench_order_keys [documents, 1000000]
#include "bench/bench_register.h"
#include "lists/list_count.h"
#include "lists/order_preparation.h"
#include "records/record_store.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 1000000;
    FakeServices services;
    services.onModal = signInAsAdmin;
    resetSession();
    ProgramFolder folder;
    {
        Connection db;
        if (!RecordStore::connect(db) || !generate(db, documents, 0))
            return 1;
    }
    MainWindow w;
    if (!w.startUp())
        return 1;
    Main::viewTabs(w)->setCurrentIndex(0);
    QElapsedTimer clock;
    clock.start();
    while (Main::透明标签_数据结果显示(w)->text() == ListCount::countingText() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    qint64 longest = 0, last = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    auto *preparation = w.findChild<OrderPreparation *>();
    clock.restart();
    beat.start(5);
    Main::组合框_排序字段(w)->setCurrentText(QStringLiteral("来文单位"));
    const qint64 shown = clock.elapsed();
    last = shown;
    const bool prepared = preparation && preparation->running();
    const QString done = QStringLiteral("当前共显示了 %1 条记录").arg(documents);
    while (Main::透明标签_数据结果显示(w)->text() != done && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 sorted = clock.elapsed();
    std::printf("%d documents, every order key due, sorted by 来文单位:\n", documents);
    std::printf("  list shown (in register-number order%s)  %lld ms\n", prepared ? ", order prepared apart" : "", shown);
    std::printf("  list shown in its order                  %lld ms\n", sorted);
    std::printf("  longest the window was held meanwhile    %lld ms (beside the first load above)\n", longest);
    return Main::透明标签_数据结果显示(w)->text() == done ? 0 : 1;
}
