// Every window that connects as it opens, with a database it cannot open: the user is
// told once, the window is never shown, and nothing is written or refreshed.
#include "admin/restore_window.h"
#include "admin/settings_window.h"
#include "circulation/circulation_history_window.h"
#include "circulation/circulation_window.h"
#include "register/archive_window.h"
#include "register/edit_window.h"
#include "register/opinion_window.h"
#include "register/register_window.h"
#include "session/main_list.h"
#include "session/session.h"
#include "shell/login_window.h"
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kConnectionFailed = QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。");
const QString kInfoTitle = QStringLiteral("信息：");
// The document the document windows are opened on.
const QString kDocument = QStringLiteral("202600007");

// One entry per window type. The name is a plain C string because addRow formats it with %s, and
// build hands back a new dialog that the caller must delete.
struct WindowUnderTest {
    const char *name;
    std::function<QDialog *()> build;
};

// The list is built on the first call and keeps its order afterwards, so an index stored by the
// data function picks the same window in the test. One more entry here gives two more test rows.
const QList<WindowUnderTest> &windows()
{
    static const QList<WindowUnderTest> all = {
        {"login", [] { return new LoginWindow; }},
        {"settings", [] { return new SettingsWindow; }},
        {"restore", [] { return new RestoreWindow; }},
        {"register", [] { return new RegisterWindow; }},
        {"edit", [] { return new EditWindow(kDocument); }},
        {"opinion", [] { return new OpinionWindow(kDocument); }},
        {"archive", [] { return new ArchiveWindow(kDocument); }},
        {"circulation", [] { return new CirculationWindow(kDocument); }},
        {"circulation history", [] { return new CirculationHistoryWindow(kDocument); }},
    };
    return all;
}

// A missing file and an empty one both give an empty array, so the caller checks existence
// separately.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class WindowConnectionsTest : public QObject {
    Q_OBJECT
private slots:
    void failedConnectionClosesAtCreation_data();
    void failedConnectionClosesAtCreation();
};

void WindowConnectionsTest::failedConnectionClosesAtCreation_data()
{
    // The row carries an index into windows(), since an int needs no metatype declaration as the
    // struct would.
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("wrongKey");
    for (int w = 0; w < windows().size(); ++w) {
        const char *name = windows()[w].name;
        QTest::addRow("%s, no database file", name) << w << false;
        QTest::addRow("%s, database under another password", name) << w << true;
    }
}

void WindowConnectionsTest::failedConnectionClosesAtCreation()
{
    QFETCH(int, window);
    QFETCH(bool, wrongKey);
    FakeServices fake;
    ProgramFolder folder(ProgramFolder::NoDatabase);
    if (wrongKey)
        QVERIFY(ShippedDatabase::create(folder.databasePath(), QStringLiteral("another")));
    // Taken after the wrongly keyed file is created and before the window is built, so any later
    // difference comes from the window.
    const QByteArray before = contents(folder.databasePath());
    int refreshes = 0;
    MainList::setRefresher([&] { ++refreshes; });
    resetSession();
    bool shown = false;
    // Answers Accepted on purpose: the Rejected expected from showModal below cannot then have
    // come from this handler.
    fake.onModal = [&](QDialog *) {
        shown = true;
        return int(QDialog::Accepted);
    };

    {
        // The inner block destroys the dialog before the final checks, so these also cover what
        // its destructor does.
        const std::unique_ptr<QDialog> w(windows()[window].build());
        // The count comes first: QCOMPARE leaves the function on a mismatch, so messages[0] is not
        // read from an empty list.
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(fake.messages[0].text, kConnectionFailed);
        QCOMPARE(fake.messages[0].title, kInfoTitle);
        QVERIFY(!fake.messages[0].question);
        QVERIFY(closedAtCreation(w.get()));
        QCOMPARE(fake.showModal(w.get()), int(QDialog::Rejected));
    }

    QVERIFY(!shown);
    // Still one message after the attempt to show the window and its destruction.
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(refreshes, 0);
    // Nothing is written: no file appears, a wrongly keyed one stays as it was.
    QCOMPARE(QFile::exists(folder.databasePath()), wrongKey);
    QCOMPARE(contents(folder.databasePath()), before);
    MainList::setRefresher({});
    resetSession();
}

QTEST_MAIN(WindowConnectionsTest)
#include "tst_window_connections.moc"
