// The initialisation: refused to anyone but admin (Admin included), Cancel deletes
// nothing and reloads the list, confirmed it empties the documents and hand-overs and
// keeps accounts, units, the sheet title and the attachment files; a table that cannot
// be emptied is named and the other still emptied; through the main window's menu the
// list is loaded as at start with the progress window gone.
#include "admin/database_commands.h"
#include "platform/grid.h"
#include "records/engine.h"
#include "shell/init_progress_window.h"
#include "shell/main_window.h"
#include "tests/support/main_controls.h"
#include "session/session.h"
#include "tests/admin/admin_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QtTest>

namespace {

// Compared character for character with the texts the fake services record, so a change of wording
// in the command has to be made here as well.
const QString kQuestion =
    QStringLiteral("本操作会清空系统数据库中的全部数据，是系统恢复到初始状态。是否要继续执行此操作？");
const QString kDone = QStringLiteral("系统初始化操作完成！");

// One value for the state of the five tables, so a single QCOMPARE covers what was emptied and
// what was kept. {2, 3, 3, 2, 1} reads as two documents, three hand-overs, three accounts, two
// units and one report row.
struct Counts {
    int documents, handOvers, accounts, units, reportRows;
    bool operator==(const Counts &) const = default;
};

// The queries stand in the order of the fields of Counts. All five are ints, so a swapped pair
// would still compile and compare the wrong tables.
Counts counts(Connection &db)
{
    return {int(rowsOf(db, QStringLiteral("收文登记表")).size()), int(rowsOf(db, QStringLiteral("传阅登记表")).size()),
            int(rowsOf(db, QStringLiteral("用户信息表")).size()), int(rowsOf(db, QStringLiteral("来文单位信息表")).size()),
            int(rowsOf(db, QStringLiteral("报表信息")).size())};
}

// Records what the initialisation does with its progress window.
struct ProgressLog {
    QStringList events;
    // The three callbacks capture this, so the log has to outlive the call they are passed to.
    DatabaseCommands::InitProgress hooks()
    {
        return {[this] { events << QStringLiteral("show"); }, [this](int k) { events << QString::number(k); },
                [this] { events << QStringLiteral("close"); }};
    }
};

// findChildren descends to any depth, so items of submenus are found too. The text must match
// exactly; without a match the result is null, which the caller checks before triggering.
QAction *menuItem(MainWindow &w, const QString &text)
{
    for (QAction *a : w.menuBar()->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class DatabaseCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void aTableThatCannotBeEmptied();
    void noConnection();
    void throughTheMainWindow();
};

void DatabaseCommandsTest::outcomes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QStringList>("progress");
    QTest::newRow("admin confirms") << "admin" << true << QStringList{kQuestion, kDone} << true << true
                                    << QStringList{"show", "1", "2", "close"};
    QTest::newRow("admin cancels: reload, nothing deleted") << "admin" << false << QStringList{kQuestion} << true << false
                                                            << QStringList{};
    // Differs from the accepted name only in the capital letter. The expected messages lack
    // kQuestion, so the refusal comes before anything is asked.
    QTest::newRow("Admin refused") << "Admin" << true << QStringList{"只有系统管理员admin可以执行此操作！"} << false
                                   << false << QStringList{};
    QTest::newRow("another user refused") << "张三" << true << QStringList{"只有系统管理员admin可以执行此操作！"} << false
                                          << false << QStringList{};
}

void DatabaseCommandsTest::outcomes()
{
    QFETCH(QString, user);
    QFETCH(bool, confirm);
    QFETCH(QStringList, messages);
    QFETCH(bool, reload);
    QFETCH(bool, emptied);
    QFETCH(QStringList, progress);
    AdminFolder f(user);
    QFile attachment(f.folder.path() + QStringLiteral("/file/202600001-京财[2026]1号.pdf"));
    QVERIFY(attachment.open(QIODevice::WriteOnly));
    attachment.write("pdf");
    attachment.close();
    const Counts before = counts(f.db);
    // Pins the starting rows, so that the zeros expected later can only come from the deletion.
    QCOMPARE(before, (Counts{2, 3, 3, 2, 1}));
    // Queued before the call, because the question is asked and answered inside initialise().
    f.fake.answers = {confirm};
    ProgressLog log;
    // The result tells the caller to reload the list, not that data was deleted: it is true after
    // Cancel as well.
    QCOMPARE(DatabaseCommands::initialise(f.db, log.hooks()), reload);
    QCOMPARE(f.fake.texts(), messages);
    QCOMPARE(log.events, progress);
    QCOMPARE(counts(f.db), (emptied ? Counts{0, 0, 3, 2, 1} : before));
    // The count alone would miss a report row whose title had been changed.
    QCOMPARE(rowsOf(f.db, QStringLiteral("报表信息"))[0][0].toString(), QStringLiteral("收文处理笺"));
    QVERIFY(QFile::exists(attachment.fileName()));
}

void DatabaseCommandsTest::aTableThatCannotBeEmptied()
{
    AdminFolder f;
    // The trigger aborts any delete on this one table, so its two rows stay while the hand-overs
    // go from 3 to 0.
    QVERIFY(f.db.engine()->run(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON 收文登记表 BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    ProgressLog log;
    QVERIFY(DatabaseCommands::initialise(f.db, log.hooks()));
    // The failure is reported between the question and the closing message; it does not end the
    // run, and both progress steps still follow.
    QCOMPARE(f.fake.texts(), (QStringList{kQuestion, QStringLiteral("收文登记表  数据清除失败！"), kDone}));
    QCOMPARE(log.events, (QStringList{"show", "1", "2", "close"}));
    QCOMPARE(counts(f.db), (Counts{2, 0, 3, 2, 1}));
}

void DatabaseCommandsTest::noConnection()
{
    AdminFolder f;
    Connection closed;
    // With the database file moved away, the unopened connection passed below has nothing to
    // connect to.
    QVERIFY(QFile::rename(f.folder.databasePath(), f.folder.databasePath() + QStringLiteral(".away")));
    ProgressLog log;
    QVERIFY(!DatabaseCommands::initialise(closed, log.hooks()));
    QCOMPARE(f.fake.texts(), (QStringList{kQuestion, QStringLiteral("数据库连接失败，无法继续执行初始化操作！")}));
    // No "show" was recorded, so the connection is checked before the progress window appears.
    QVERIFY(log.events.isEmpty());
}

void DatabaseCommandsTest::throughTheMainWindow()
{
    AdminFolder f;
    // Must be set before startUp(), which runs the login dialog modally.
    f.fake.onModal = [](QDialog *login) { return signInAsAdmin(login); };
    MainWindow w;
    QVERIFY(w.startUp());
    QCOMPARE(Main::documentGrid(w)->grid()->rowCount(), 1); // 202600001 is newly registered
    // Leaves the starting tab, so that the return to index 1 after the initialisation can be seen.
    Main::viewTabs(w)->setCurrentIndex(0);
    QCOMPARE(Main::documentGrid(w)->grid()->rowCount(), 2);
    // Drops what start-up recorded, leaving only the messages of the initialisation to compare.
    f.fake.messages.clear();
    QAction *init = menuItem(w, QStringLiteral("程序初始化"));
    QVERIFY(init);
    init->trigger();
    QCOMPARE(f.fake.texts(), (QStringList{kQuestion, kDone}));
    QCOMPARE(Main::viewTabs(w)->currentIndex(), 1);
    QCOMPARE(Main::documentGrid(w)->grid()->rowCount(), 0);
    // Looks for the object itself, so a progress window merely hidden would fail here.
    QVERIFY(w.findChildren<InitProgressWindow *>().isEmpty());
    QCOMPARE(counts(f.db), (Counts{0, 0, 3, 2, 1}));
}

QTEST_MAIN(DatabaseCommandsTest)
#include "tst_database_commands.moc"
