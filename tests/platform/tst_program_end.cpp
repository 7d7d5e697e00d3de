// The end of the program goes through the event loop: asked for inside a nested
// modal window, it closes the windows (their close handlers run) and leaves every
// loop, down to the outermost, with the exit code; the process goes on to its own end.
#include "platform/services.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

namespace {

class ClosingWindow : public QDialog {
public:
    int closedWith = -100;
    void done(int result) override
    {
        closedWith = result;
        QDialog::done(result);
    }
};

} // namespace

class ProgramEndTest : public QObject {
    Q_OBJECT
private slots:
    void endLeavesTheLoopsAfterClosingTheWindows();
};

void ProgramEndTest::endLeavesTheLoopsAfterClosingTheWindows()
{
    Services real; // the program's own services, not a test's
    ClosingWindow outer, inner;
    int innerReturned = -100, outerReturned = -100;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] { real.endProgram(3); });
            innerReturned = inner.exec();
        });
        outerReturned = outer.exec();
    });
    QEventLoop main;
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, &main, [&main] { main.exit(-1); });
    failSafe.start(20000);
    const int code = main.exec();
    QCOMPARE(code, 3);
    QCOMPARE(inner.closedWith, int(QDialog::Rejected));
    QCOMPARE(outer.closedWith, int(QDialog::Rejected));
    QVERIFY(!inner.isVisible());
    QVERIFY(!outer.isVisible());
    QVERIFY(innerReturned != -100);
    QVERIFY(outerReturned != -100);
}

QTEST_MAIN(ProgramEndTest)
#include "tst_program_end.moc"
