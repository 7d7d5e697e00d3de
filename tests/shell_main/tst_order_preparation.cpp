// A register written by another program (every document's order keys due) sorted by a
// text in the main window: the keys are computed apart while the window goes on
// answering, the list shows meanwhile in the order of its register numbers and says
// how far the order is, and then comes in its order, the right one.
#include "lists/list_count.h"
#include "lists/order_preparation.h"
#include "platform/grid.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/record_store.h"
#include "records/text/text_rules.h"
#include "session/session.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QtTest>

namespace {

constexpr int kDocuments = 200000;

// The grid's 来文单位 (column 3 of 全部文件) of rows [from, to) in code page 936 order.
bool unitsInOrder(GridModel *m, int from, int to, QString *where)
{
    std::string before;
    for (int r = from; r < to && r < m->rowCount(); ++r) {
        const std::string key = TextRules::cp936OrderKey(m->cell(r, 3).toStdString());
        if (r > from && key < before) {
            *where = QStringLiteral("row %1: %2 after %3").arg(r).arg(m->cell(r, 3), m->cell(r - 1, 3));
            return false;
        }
        before = key;
    }
    return true;
}

} // namespace

class OrderPreparationTest : public QObject {
    Q_OBJECT

private slots:
    void sortedByATextWhileItsKeysAreDue()
    {
        if (testsOnServer())
            QSKIP("the server keeps no order keys: its order function is indexed");
        FakeServices services;
        services.onModal = signInAsAdmin;
        resetSession();
        ProgramFolder folder;
        {
            // Written as another client of the file would: every document's keys due.
            Connection db;
            QVERIFY(RecordStore::connect(db));
            const QStringList names{"北京市财政局", "上海市教育局", "广州市公安局", "安徽省人民政府", "浙江省水利厅",
                                    "重庆市卫生健康委员会", "ABC公司", "中国人民银行", "哈尔滨市政府", "西藏自治区"};
            QString cases;
            for (int k = 0; k < names.size(); ++k)
                cases += QStringLiteral(" WHEN %1 THEN '%2'").arg(k).arg(names[k]);
            QVERIFY(db.begin());
            QVERIFY(db.engine()->run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                "INSERT INTO 收文登记表 (登记号,登记人,来文时间,来文单位,来文字号,来文标题,处理状态) "
                "SELECT CAST(300000000+i AS TEXT), 'admin', '2026-05-01 00:00:00', CASE (i * 7) % 10%2 END, "
                "'字' || i, '标题' || i, '新登记' FROM n").arg(kDocuments).arg(cases)));
            QVERIFY(db.commit());
        }
        MainWindow w;
        QVERIFY(w.startUp());
        Main::viewTabs(w)->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(Main::透明标签_数据结果显示(w)->text() != ListCount::countingText(), 30000);

        // The window answers all along: a timer of its own keeps firing.
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
        beat.start(20);
        auto *preparation = w.findChild<OrderPreparation *>();
        QVERIFY(preparation);
        QSignalSpy ready(preparation, &OrderPreparation::ready);
        Main::组合框_排序字段(w)->setCurrentText(QStringLiteral("来文单位"));
        QVERIFY(preparation->running());
        QCOMPARE(Main::透明标签_数据结果显示(w)->text(), OrderPreparation::progressText(QStringLiteral("来文单位"), 0));
        // Meanwhile the list shows in the order of its register numbers, all of it.
        GridModel *m = Main::documentGrid(w)->grid();
        QCOMPARE(m->cell(0, 1), QStringLiteral("300000001"));
        QTRY_COMPARE_WITH_TIMEOUT(m->rowCount(), kDocuments, 30000);
        const int ticksBefore = ticks;
        QVERIFY(ready.wait(300000));
        QVERIFY2(ticks > ticksBefore, "the window answered nothing while the order was prepared");
        // Then in its order, first screen, middle and end.
        QTRY_VERIFY_WITH_TIMEOUT(Main::透明标签_数据结果显示(w)->text() == QStringLiteral("当前共显示了 %1 条记录").arg(kDocuments), 60000);
        QCOMPARE(m->rowCount(), kDocuments);
        QCOMPARE(m->cell(0, 3), QStringLiteral("ABC公司")); // Latin letters before Chinese in code page 936
        QString where;
        QVERIFY2(unitsInOrder(m, 0, 300, &where), qPrintable(where));
        QVERIFY2(unitsInOrder(m, kDocuments / 2 - 150, kDocuments / 2 + 150, &where), qPrintable(where));
        QVERIFY2(unitsInOrder(m, kDocuments - 300, kDocuments, &where), qPrintable(where));
        QCOMPARE(m->cell(kDocuments - 1, 3), QStringLiteral("重庆市卫生健康委员会"));
        QVERIFY(!preparation->running());
    }

    // Keys that cannot be computed now (here: no register to connect to) leave the list
    // as shown, and the status line says it is in register order.
    void preparationThatFails()
    {
        ProgramFolder folder(ProgramFolder::NoDatabase);
        QLabel status;
        OrderPreparation preparation(&status);
        QSignalSpy failed(&preparation, &OrderPreparation::failed);
        QSignalSpy ready(&preparation, &OrderPreparation::ready);
        preparation.start(QStringLiteral("来文标题"));
        QVERIFY(failed.wait(20000));
        QCOMPARE(ready.count(), 0);
        QCOMPARE(status.text(), OrderPreparation::failedText(QStringLiteral("来文标题")));
        QVERIFY(!preparation.running());
    }
};

QTEST_MAIN(OrderPreparationTest)
#include "tst_order_preparation.moc"
