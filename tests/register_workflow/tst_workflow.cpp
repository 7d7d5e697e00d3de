// The toolbar dispatcher and the steps without a window of their own.
#include "session/main_list.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "register/workflow.h"
#include "session/session.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QFile>
#include <QtTest>

namespace {

// The expected messages are written out in full here, not taken from the workflow code, so a
// change of wording there fails these tests.
const QString kNoDocument = QStringLiteral("当前没有数据被选择，请先选择数据！");
const QString kOpinionTabs = QStringLiteral("只有【新登记文件】和【已签拟办文件】才能进行此操作！");
const QString kCirculationTabs = QStringLiteral("只有【已签拟办文件】和【传阅中文件】才能进行此操作！");
const QString kInCirculationTab = QStringLiteral("只有【传阅中文件】才能进行此操作！");
const QString kEndedTab = QStringLiteral("只有【传阅结束文件】才能进行此操作！");

// Reads the state over a fresh connection. The query names a single column, so index 0 is 处理状态;
// "(none)" means that no row has this number.
QString stateOf(const QString &number)
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select 处理状态 from 收文登记表 where 登记号='%1'").arg(number));
    return rs.recordCount() ? rs.text(0) : QStringLiteral("(none)");
}

// Counts the rows of either table for a number. An empty or null number gives the condition
// 登记号='', which finds the rows stored without a number; deletionWithoutCurrentDocument relies on
// this.
int rowsOf(const QString &table, const QString &number)
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from %1 where 登记号='%2'").arg(table, number));
    return rs.recordCount();
}

// The 来文标题 a window shows, from whichever kind of box holds it; empty when it
// shows none.
QString shownTitle(const QDialog *window)
{
    // Looked up as a plain QWidget, because the box of this name is not of the same class in every
    // window. A QPlainTextEdit has the property plainText; on a QLineEdit that property is
    // invalid, and text is read instead.
    const QWidget *box = window->findChild<QWidget *>(QStringLiteral("编辑框_来文标题"));
    if (!box)
        return {};
    const QVariant plain = box->property("plainText");
    return plain.isValid() ? plain.toString() : box->property("text").toString();
}

} // namespace

// Calls the workflow functions directly, without a main window: context() stands in for what the
// main window would pass. Questions, messages and opened windows end in the fake services, prints
// in printed_ and list reloads in refreshes_, and each test compares these with what it expects.
// init() and cleanup() run around every data row, so no row sees the changes of another.
class WorkflowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dispatch_data();
    void dispatch();
    void endOfCirculation_data();
    void endOfCirculation();
    void deletion_data();
    void deletion();
    void deletionWithoutCurrentDocument();
    void printChoice_data();
    void printChoice();

private:
    // Builds the state a toolbar press would see: the tab, the document under the cursor and the
    // ticked rows. The print callback notes only the document's number, so nothing is printed; it
    // captures this and must not outlive the test object.
    Workflow::ToolbarContext context(int tab, const QString &current, const QStringList &ticked = {})
    {
        return {tab, current, ticked, nullptr, [this](const QString &n, const QStringList &) { printed_ << n; }};
    }
    FakeServices *services_ = nullptr;
    ProgramFolder *folder_ = nullptr;
    QStringList opened_;
    QStringList titles_; // the 来文标题 each opened window shows
    QStringList printed_;
    int refreshes_ = 0;
};

// Puts the services and the folder in place first, because the connection that writes the fixture
// needs the register's file. The block closes that connection before a test begins.
void WorkflowTest::init()
{
    services_ = new FakeServices;
    folder_ = new ProgramFolder;
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        writeListFixture(db);
    }
    resetSession();
    // Qt Test uses one object for all tests and rows, so the records of the previous row have to
    // be emptied here.
    opened_.clear();
    titles_.clear();
    printed_.clear();
    refreshes_ = 0;
    // Every window is noted and then rejected at once, so opening one never stores anything.
    services_->onModal = [this](QDialog *w) {
        opened_ << w->windowTitle();
        titles_ << shownTitle(w);
        return int(QDialog::Rejected);
    };
    MainList::setRefresher([this] { ++refreshes_; });
}

void WorkflowTest::cleanup()
{
    // The refresher captures this and is taken out before the rest is torn down, in the reverse
    // order of init().
    MainList::setRefresher(nullptr);
    delete folder_;
    delete services_;
}

void WorkflowTest::dispatch_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("message");  // refusal shown, or empty
    QTest::addColumn<QString>("window");   // title of the window opened, or empty
    const QString doc = QStringLiteral("202600001");
    // Register: needs no document, any tab.
    for (int tab : {0, 3, 5})
        QTest::addRow("register, tab %d", tab) << 0 << tab << QString() << QString() << QStringLiteral("来文登记");
    // Every button from 1 to 5 and 7 needs a document, whatever the tab.
    for (int b : {1, 2, 3, 4, 5, 7})
        for (int tab : {0, 1, 2, 3, 4, 5})
            QTest::addRow("button %d, tab %d, no document", b, tab) << b << tab << QString() << kNoDocument << QString();
    // One rule for each button that is tied to certain tabs. With a document chosen, button 2
    // opens its window on tabs 2 and 3 and gives its refusal on 0, 1, 4 and 5; the loop below
    // makes six rows from each rule.
    const struct {
        int button;
        QList<int> allowed;
        QString refusal;
        QString window;
    } rules[] = {
        {1, {1, 2}, kOpinionTabs, QStringLiteral("拟办意见录入及修改")},
        {2, {2, 3}, kCirculationTabs, QStringLiteral("文件传阅记录")},
        {5, {4}, kEndedTab, QStringLiteral("存档登记")},
    };
    for (const auto &r : rules)
        for (int tab = 0; tab < 6; ++tab) {
            const bool ok = r.allowed.contains(tab);
            QTest::addRow("button %d, tab %d", r.button, tab)
                << r.button << tab << doc << (ok ? QString() : r.refusal) << (ok ? r.window : QString());
        }
    // Tab 3 is left out because the command asks a question there; endOfCirculation covers it.
    for (int tab : {0, 1, 2, 4, 5})
        QTest::addRow("end of circulation, tab %d", tab) << 3 << tab << doc << kInCirculationTab << QString();
    // Editing is not tied to a state, so the first and the last tab stand for the others.
    for (int tab : {0, 5})
        QTest::addRow("edit, tab %d", tab) << 7 << tab << doc << QString() << QStringLiteral("信息修改");
    for (int tab : {0, 4})
        QTest::addRow("settings, tab %d, no document", tab) << 8 << tab << QString() << QString() << QStringLiteral("系统设置");
    // With no document these two must give neither a message nor a window. Button 4 with a
    // document is left to printChoice.
    for (int b : {9, 10})
        QTest::addRow("button %d needs no document", b) << b << 0 << QString() << QString() << QString();
}

void WorkflowTest::dispatch()
{
    QFETCH(int, button);
    QFETCH(int, tab);
    QFETCH(QString, current);
    QFETCH(QString, message);
    QFETCH(QString, window);
    // The button number is cast straight to the command, so the values of ToolbarCommand must stay
    // equal to the numbers in the data rows. Another document is ticked in every row, to show that
    // ticks do not decide which one a window opens on.
    Workflow::runToolbarCommand(Workflow::ToolbarCommand(button), context(tab, current, {QStringLiteral("202600002")}));
    QCOMPARE(services_->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(services_->messages[0].title, QStringLiteral("信息："));
    QCOMPARE(opened_, window.isEmpty() ? QStringList() : QStringList{window});
    // A window on a document opens on the one under the cursor, not on a ticked one.
    if (!window.isEmpty() && !current.isEmpty())
        QCOMPARE(titles_, QStringList{QStringLiteral("关于预算编制的通知")});
}

void WorkflowTest::endOfCirculation_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void WorkflowTest::endOfCirculation()
{
    QFETCH(bool, confirm);
    services_->answers = {confirm};
    // Ticked rows are ignored: only the current document changes.
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::EndCirculation,
                                context(3, QStringLiteral("202600004"), {QStringLiteral("202600012")}));
    // The question is asked in both rows; only the answer decides whether the state changes and
    // the list is loaded again.
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("确定要结束当前选中文件的传阅流程么？")});
    QCOMPARE(stateOf(QStringLiteral("202600004")), confirm ? QStringLiteral("传阅结束") : QStringLiteral("传阅中"));
    QCOMPARE(stateOf(QStringLiteral("202600012")), QStringLiteral("传阅中"));
    QCOMPARE(refreshes_, confirm ? 1 : 0);
}

void WorkflowTest::deletion_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void WorkflowTest::deletion()
{
    QFETCH(bool, confirm);
    // The fixture gives this document three hand-overs, so a confirmed deletion has rows to remove
    // in both tables: 3 to 0 and 1 to 0.
    const QString number = QStringLiteral("202600007");
    const QString attachment = folder_->path() + QStringLiteral("/file/202600007-穗民2号.pdf");
    {
        // A real file under the document's number, so that the check at the end can show that
        // deletion leaves it on disk.
        QFile f(attachment);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    services_->answers = {confirm};
    Workflow::deleteDocument(number);
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("确定要删除当前选中的数据么？")});
    QCOMPARE(rowsOf(QStringLiteral("传阅登记表"), number), confirm ? 0 : 3);
    QCOMPARE(rowsOf(QStringLiteral("收文登记表"), number), confirm ? 0 : 1);
    QCOMPARE(rowsOf(QStringLiteral("传阅登记表"), QStringLiteral("202600006")), 10); // others untouched
    QVERIFY(QFile::exists(attachment));
    QCOMPARE(refreshes_, confirm ? 1 : 0);
}

// Rows imported without a number carry ''; with no current document (reached through
// the context menu, which does not test for one) nothing at all is deleted.
void WorkflowTest::deletionWithoutCurrentDocument()
{
    {
        Connection db;
        QVERIFY(RecordStore::connect(db));
        // QString("") is empty but not null, so the row is meant to hold '' and not NULL. A
        // deletion by 登记号='' would match exactly this row.
        addDocument(db, {QString(""), QStringLiteral("新登记")});
        addHandOver(db, {QString(""), QStringLiteral("1"), QStringLiteral("2026-03-01 10:00"), QStringLiteral("甲")});
    }
    // Answered OK on purpose: if the rows survive, it is not because the deletion was cancelled.
    services_->answers = {true};
    Workflow::deleteDocument(QString());
    // The null number becomes '' in the query, so this counts the row added above; the numbered
    // document is checked after it.
    QCOMPARE(rowsOf(QStringLiteral("收文登记表"), QString()), 1);
    QCOMPARE(rowsOf(QStringLiteral("传阅登记表"), QString()), 1);
    QCOMPARE(rowsOf(QStringLiteral("收文登记表"), QStringLiteral("202600007")), 1);
    QCOMPARE(services_->texts(), QStringList{QStringLiteral("确定要删除当前选中的数据么？")});
}

void WorkflowTest::printChoice_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("question");
    QTest::addColumn<QStringList>("printed");
    // The count in the text is the number of ticked rows, so it must agree with the three numbers
    // below.
    const QString batch = QStringLiteral("当前共选择了3份文件，确定要批量打印所选全部文件的传阅单么？");
    const QStringList three{QStringLiteral("202600002"), QStringLiteral("202600005"), QStringLiteral("202600009")};
    QTest::newRow("none ticked: the current document") << QStringList() << QList<bool>() << QStringList()
                                                       << QStringList{QStringLiteral("202600001")};
    QTest::newRow("one ticked: that one, no question") << QStringList{QStringLiteral("202600003")} << QList<bool>()
                                                       << QStringList() << QStringList{QStringLiteral("202600003")};
    QTest::newRow("three ticked, OK") << three << QList<bool>{true} << QStringList{batch} << three;
    QTest::newRow("three ticked, Cancel") << three << QList<bool>{false} << QStringList{batch} << QStringList();
}

void WorkflowTest::printChoice()
{
    QFETCH(QStringList, ticked);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, question);
    QFETCH(QStringList, printed);
    services_->answers = answers;
    // The current document is 202600001 in every row, and it is printed only when nothing is
    // ticked: with 202600003 ticked, that one alone is expected.
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet, context(5, QStringLiteral("202600001"), ticked));
    QCOMPARE(services_->texts(), question);
    // Compares the order as well: a batch must be printed in the order in which it was ticked in
    // the context. After Cancel the list is empty.
    QCOMPARE(printed_, printed);
    QCOMPARE(refreshes_, 0);
}

QTEST_MAIN(WorkflowTest)
#include "tst_workflow.moc"
