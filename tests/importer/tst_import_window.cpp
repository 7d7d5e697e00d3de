// The importer's window driven as a user drives it: start-up, reading the column
// names, the lists and their buttons, the checks and the import.
#include "importer/import_run.h"
#include "importer/import_window.h"
#include "lists/list_queries.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tests/importer/importer_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Gives the first item whose text matches exactly, or null. The helpers and tests use the result
// without checking it, so the name must be in the list. For a name listed twice, the second item
// is out of reach.
QListWidgetItem *itemNamed(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

// The texts in the order shown, so comparing them checks the order as well.
QStringList textsOf(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

// Adds ticks and leaves those already set, so two calls add up.
void tickNamed(QListWidget *list, const QStringList &names)
{
    for (const QString &n : names)
        itemNamed(list, n)->setCheckState(Qt::Checked);
}

QStringList tickedOf(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            t << list->item(i)->text();
    return t;
}

// Chooses `file` through the file chooser, types the row and reads the column names.
void readWorkbook(ImportWindow &w, ImporterServices &s, const QString &file, const QString &row)
{
    // Set before the click, because the chooser is asked while click() is still running. An empty
    // answer acts as a chooser closed without a file.
    s.openFileAnswer = file;
    w.按钮_选择->click();
    w.编辑框_列名行号->setText(row);
    w.按钮_读取EXCEL->click();
}

// What the window asks when it is closed during an import.
const QString kStopQuestion =
    QStringLiteral("正在导入数据，确定要停止导入么？\n停止后，本次导入的数据都不会存入数据库。");

// Making the item current also selects it, and the window then fills the field list. Fields can
// therefore be ticked only after this call.
void pickTable(ImportWindow &w, const QString &table)
{
    w.tableList->setCurrentItem(itemNamed(w.tableList, table));
}

// The window shown with 5,000 rows read and their 来文标题 matched, ready to import.
void readyToImportManyRows(ImportWindow &w, ImporterServices &s)
{
    // Shown first, because isVisible() is false for every control of a window that is not on
    // screen, and the tests that use this look at it.
    w.show();
    readWorkbook(w, s, fixture("many_rows.xlsx"), QStringLiteral("1"));
    pickTable(w, QStringLiteral("收文登记表"));
    tickNamed(w.选择列表框_列名, {"来文标题"});
    tickNamed(w.选择列表框_字段, {"来文标题"});
}

} // namespace

// Every case gets a new folder and new services. The window takes no argument, yet its questions
// and messages arrive in services_, so a test creates its ImportWindow after init() has set them
// up.
class ImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<ImporterServices>();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init().
        services_.reset();
        folder_.reset();
    }

    void withoutMainProgramShowsMessageAndEnds();
    void wrongPasswordLeavesTableListEmpty();
    void layoutTextsAndAccessibleNames();
    void tablesOfferedAndFieldsListed();
    void tableChosenByKeyboardOrSelectActionListsFields();
    void chooseReadPickTickImport();
    void checksInOrderThroughWindow();
    void rowNumberMustBeAUsedRow_data();
    void rowNumberMustBeAUsedRow();
    void badWorkbooksKeepWhatWasRead_data();
    void badWorkbooksKeepWhatWasRead();
    void tickButtons();
    void deleteAsksAndRemovesCurrentItem();
    void errorRowStoresNothingAndWindowStaysUsable();
    void readingAnotherSheetReplacesColumns();
    void whileImportingProgressShowsAndInputIsRefused();
    void closingWhileImportingStopsAndStoresNothing();

private:
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<ImporterServices> services_;
};

void ImportWindowTest::withoutMainProgramShowsMessageAndEnds()
{
    // Three near misses: another program, the name with an extension, and the name in small
    // letters. None of them may count as Velmora running.
    services_->running = {QStringLiteral("bash"), QStringLiteral("Velmora.exe"), QStringLiteral("velmora")};
    ImportWindow w;
    QVERIFY(!w.started());
    QCOMPARE(services_->texts(), QStringList({"当前程序所依赖的主程序没有运行，不能直接启动！"}));
    QCOMPARE(services_->messages[0].title, QStringLiteral("信息："));
    // The code the program was told to end with; it stays -1 when no end was asked for, as the
    // next test checks.
    QCOMPARE(services_->endedWith, 1);
    QCOMPARE(w.tableList->count(), 0);
}

void ImportWindowTest::wrongPasswordLeavesTableListEmpty()
{
    if (testsOnServer())
        QSKIP("the file's password plays no part when the register is on a server");
    // Written before the window is built, since the constructor already connects and lists the
    // tables.
    folder_->writeSettings("[database]\npassword=wrong\n");
    ImportWindow w;
    // Unlike the missing main program, a wrong password does not end the program: the window opens
    // with an empty table list.
    QVERIFY(w.started());
    QCOMPARE(services_->texts(), QStringList({"输入的数据库密码错误，请重新输入！"}));
    QCOMPARE(w.tableList->count(), 0);
    QCOMPARE(services_->endedWith, -1);
}

void ImportWindowTest::layoutTextsAndAccessibleNames()
{
    ImportWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("导入excel数据到系统"));
    QCOMPARE(w.size(), QSize(691, 499));
    QCOMPARE(w.编辑框_要打开的EXCEL->geometry(), QRect(144, 6, 180, 24));
    QVERIFY(w.编辑框_要打开的EXCEL->isReadOnly());
    QCOMPARE(w.按钮_读取EXCEL->geometry(), QRect(600, 5, 72, 24));
    QCOMPARE(w.选择列表框_列名->geometry(), QRect(16, 72, 152, 195));
    // A geometry is relative to the parent, so for controls inside a group box the parent is
    // checked along with the position.
    QCOMPARE(w.选择列表框_列名->parentWidget(), w.matchingBox);
    QCOMPARE(w.按钮_删除字段->geometry(), QRect(8, 152, 48, 24));
    QCOMPARE(w.按钮_删除字段->parentWidget()->objectName(), QStringLiteral("分组框4"));
    QCOMPARE(w.tableList->geometry(), QRect(488, 72, 168, 195));
    QCOMPARE(w.按钮_开始导入->geometry(), QRect(272, 16, 80, 32));
    QCOMPARE(w.按钮_开始导入->parentWidget(), w.progressBox);
    QVERIFY(w.reminder->isReadOnly());
    QCOMPARE(w.reminder->text(), QStringLiteral("提醒：提供源数据的EXCEL表格列名和欲接收数据的数据库表字段名称必须一致，否则将不能成功导入！"));
    // The window is never shown in this test, so isVisible() would be false for every control.
    // isHidden() tells whether this control itself was hidden.
    QVERIFY(w.progressBar->isHidden());
    QVERIFY(w.标签_导入提示->isHidden());
    QCOMPARE(w.标签_导入提示->text(), QStringLiteral("正在执行导入，请稍候...."));
    // Controls whose accessible name is checked. Buttons in different groups share short names
    // such as 全选, so each is reached through its own member.
    const struct {
        QWidget *control;
        const char *name;
    } names[] = {{w.编辑框_要打开的EXCEL, "要取出数据的EXCEL表格"},
                 {w.编辑框_列名行号, "列名所在行号"},
                 {w.选择列表框_列名, "EXCEL列名列表"},
                 {w.选择列表框_字段, "系统接收数据的字段"},
                 {w.tableList, "系统数据库表名列表"},
                 {w.按钮_全选列名, "全选"},
                 {w.按钮_取消选择字段, "取消"},
                 {w.按钮_读取EXCEL, "读取EXCEL"},
                 {w.按钮_开始导入, "开始导入"}};
    for (const auto &n : names)
        QCOMPARE(n.control->accessibleName(), QString::fromUtf8(n.name));
    QCOMPARE(w.选择列表框_字段->accessibleDescription(), QStringLiteral("（选中后才能接收数据）"));
    // Looked up by object name; a missing label gives null, and its name is printed with the
    // failure.
    for (const char *label : {"标签1", "标签2", "标签3", "标签5", "标签7", "标签8", "标签9", "标签10"})
        QVERIFY2(w.findChild<QLabel *>(QString::fromUtf8(label)), label);
}

void ImportWindowTest::tablesOfferedAndFieldsListed()
{
    ImportWindow w;
    QCOMPARE(textsOf(w.tableList), QStringList({"传阅登记表", "来文单位信息表", "收文登记表"}));
    pickTable(w, QStringLiteral("来文单位信息表"));
    QCOMPARE(textsOf(w.选择列表框_字段), QStringList({"单位编号", "单位名称"}));
    // Choosing another table replaces the fields of the one before and does not add to them.
    pickTable(w, QStringLiteral("传阅登记表"));
    QCOMPARE(textsOf(w.选择列表框_字段),
             QStringList({"登记号", "传阅序号", "传阅时间", "阅文人员", "阅文意见", "返回时间", "备注", "记录顺序"}));
    // Newly listed fields start without a tick, so nothing receives data until the user chooses
    // it.
    QCOMPARE(tickedOf(w.选择列表框_字段), QStringList());
}

void ImportWindowTest::tableChosenByKeyboardOrSelectActionListsFields()
{
    ImportWindow w;
    w.show();
    // Keyboard focus needs a window that is really on screen, so the test waits for it before
    // sending keys.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The arrow keys move the selection; the field list follows the selected table.
    w.tableList->setFocus();
    // One press reaches the second table, so the first is already current once the list has the
    // focus. Up then goes back to the first.
    QTest::keyClick(w.tableList, Qt::Key_Down);
    QCOMPARE(textsOf(w.选择列表框_字段), QStringList({"单位编号", "单位名称"}));
    QTest::keyClick(w.tableList, Qt::Key_Up);
    QCOMPARE(textsOf(w.选择列表框_字段),
             QStringList({"登记号", "传阅序号", "传阅时间", "阅文人员", "阅文意见", "返回时间", "备注", "记录顺序"}));
    // An assistive technology selects an item without making it current.
    w.tableList->setCurrentItem(nullptr);
    // Selected but not current: a window that followed the current item alone would keep showing
    // the earlier fields.
    itemNamed(w.tableList, QStringLiteral("收文登记表"))->setSelected(true);
    QVERIFY(textsOf(w.选择列表框_字段).contains(QStringLiteral("来文标题")));
}

void ImportWindowTest::chooseReadPickTickImport()
{
    ImportWindow w;
    readWorkbook(w, *services_, fixture("documents.xlsx"), QStringLiteral("3"));
    QCOMPARE(w.编辑框_要打开的EXCEL->text(), fixture("documents.xlsx"));
    // The names are shown as read: the blank before 来文摘要 stays, and 来文字号 appears twice.
    QCOMPARE(textsOf(w.选择列表框_列名), QStringList({"登记号", "来文标题", "来文单位", "来文份数", "来文时间", "发文时间",
                                                     " 来文摘要", "来文字号", "来文字号", "秘级", "附件说明", "存档编号"}));
    pickTable(w, QStringLiteral("收文登记表"));
    tickNamed(w.选择列表框_列名, {"登记号", "来文标题", "来文时间"});
    tickNamed(w.选择列表框_字段, {"登记号", "来文标题", "来文时间"});
    w.按钮_开始导入->click();
    // click() returns only after the import is over, so its message can be compared right away.
    QCOMPARE(services_->texts(), QStringList({"恭喜，指定的EXCEL表格数据已成功导入到系统数据库中！"}));
    QVERIFY(w.progressBar->isHidden());
    QVERIFY(w.按钮_开始导入->isEnabled() && w.matchingBox->isEnabled());
    // The bar is hidden again but keeps its last value, the three rows imported.
    QCOMPARE(w.progressBar->value(), 3);

    // Velmora's list of all documents shows them (they have no 处理状态, so no other view does).
    Connection db;
    QVERIFY(RecordStore::connect(db));
    Recordset rs;
    rs.bind(&db);
    // Reads the rows through the same query text as the main program's list, which shows that
    // imported values suit it and are not merely stored.
    ListQueries::Inputs all;
    all.view = ListQueries::AllDocuments;
    all.sortColumn = QStringLiteral("登记号");
    all.direction = QStringLiteral("ASC");
    rs.open(ListQueries::text(all));
    QCOMPARE(rs.recordCount(), 3);
    QCOMPARE(rs.text("来文标题"), QStringLiteral("关于开展工作的通知"));
    // Stored as 2024-03-05 00:00:00 and shown in the list's own date form, without the time.
    QCOMPARE(rs.text("来文时间"), QStringLiteral("2024年3月5日"));
    rs.moveNext();
    QCOMPARE(rs.text("登记号"), QStringLiteral("202600002"));
    // The same inputs except for the view, so the empty result comes from the view's own
    // condition.
    ListQueries::Inputs fresh = all;
    fresh.view = ListQueries::NewlyRegistered;
    rs.open(ListQueries::text(fresh));
    QCOMPARE(rs.recordCount(), 0);
}

void ImportWindowTest::checksInOrderThroughWindow()
{
    ImportWindow w;
    // Gives an empty text while no message has come, so a silent click fails the comparison
    // instead of reading past the end of the list.
    auto lastMessage = [this] { return services_->messages.isEmpty() ? QString() : services_->messages.last().text; };
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("还没有读取到EXCEL数据，请先执行读取！"));
    readWorkbook(w, *services_, fixture("documents.xlsx"), QStringLiteral("3"));
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("还没有读取到数据库字段信息，请先执行读取！"));
    pickTable(w, QStringLiteral("收文登记表"));
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("请先选择作为数据导入源的列名！"));
    // The name with the leading blank is ticked here so that the last check has something to find.
    // Each step mends just what the message before it complained about, which brings the next
    // check into play.
    tickNamed(w.选择列表框_列名, {" 来文摘要"});
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("请先选择需要接收数据的字段！"));
    // Two fields against one column.
    tickNamed(w.选择列表框_字段, {"来文摘要", "来文标题"});
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("当前选中的列名和拟接收数据的字段数量不一致，请先保持一致！"));
    // Now one against one, but " 来文摘要" and 来文摘要 still differ by the blank.
    itemNamed(w.选择列表框_字段, QStringLiteral("来文标题"))->setCheckState(Qt::Unchecked);
    w.按钮_开始导入->click();
    QCOMPARE(lastMessage(), QStringLiteral("当前选择的欲接收数据的数据库表字段名称与欲导出数据的EXCEL表列名没有一致的，"
                                           "请重新选择数据库表或更换EXCEL表格！"));
    QVERIFY(storedRows(QStringLiteral("收文登记表")).isEmpty());
}

void ImportWindowTest::rowNumberMustBeAUsedRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("message");
    // The limits come from the workbook: the used range of documents.xlsx ends at row 6, so 7 is
    // the first number too large.
    const QString outside = QStringLiteral("列名所在行号必须是1到6之间的整数（第1个工作表的数据到第6行为止），请重新填写！");
    QTest::newRow("empty") << "" << "请填写欲读取的EXCEL表格列名所在行号！";
    QTest::newRow("zero") << "0" << outside;
    QTest::newRow("beyond the used range") << "7" << outside;
    QTest::newRow("not a number") << "三" << outside;
    QTest::newRow("fraction") << "3.5" << outside;
    QTest::newRow("negative") << "-3" << outside;
    // Does not fit a 32-bit integer and has to be refused like the others, not cut down to some
    // valid row.
    QTest::newRow("huge") << "99999999999" << outside;
}

void ImportWindowTest::rowNumberMustBeAUsedRow()
{
    QFETCH(QString, row);
    QFETCH(QString, message);
    ImportWindow w;
    readWorkbook(w, *services_, fixture("documents.xlsx"), row);
    // The whole list is compared, so a second message would fail the test too.
    QCOMPARE(services_->texts(), QStringList({message}));
    QCOMPARE(w.选择列表框_列名->count(), 0);
}

void ImportWindowTest::badWorkbooksKeepWhatWasRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The path box is cleared before each case, so an empty answer leaves no file at all.
    QTest::newRow("no file chosen") << "" << "请先选择要取出数据的EXCEL表格！";
    QTest::newRow("missing") << fixture("gone.xlsx") << "找不到指定的EXCEL表格文件，请重新选择！";
    QTest::newRow("renamed text") << fixture("renamed_text.xls") << "指定的文件不是EXCEL表格（.xls或.xlsx），请重新选择！";
    QTest::newRow("not a workbook") << fixture("not_a_workbook.xlsx") << "指定的文件不是EXCEL表格（.xls或.xlsx），请重新选择！";
    QTest::newRow("protected") << fixture("protected.xls") << "指定的EXCEL表格设有打开密码，请先在EXCEL中取消密码后再导入！";
    QTest::newRow("truncated") << fixture("truncated.xlsx") << "指定的EXCEL表格已损坏或不完整，无法读取！";
    QTest::newRow("corrupt") << fixture("corrupt.xlsx") << "指定的EXCEL表格已损坏或不完整，无法读取！";
    QTest::newRow("zip bomb") << fixture("bomb.xlsx")
                              << "指定的EXCEL表格解压后的数据异常庞大，不像正常的EXCEL表格，已停止读取！";
    QTest::newRow("empty sheet") << fixture("empty.xlsx") << "EXCEL表格的第1个工作表中没有数据，请更换EXCEL表格！";
}

void ImportWindowTest::badWorkbooksKeepWhatWasRead()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    ImportWindow w;
    // A good sheet is read first, so that there is something a failed read could destroy.
    readWorkbook(w, *services_, fixture("inline.xlsx"), QStringLiteral("1"));
    QCOMPARE(textsOf(w.选择列表框_列名), QStringList({"单位名称", "备用"}));
    services_->messages.clear();
    // Without this the box would still name inline.xlsx, and the case with no file chosen would
    // simply read that sheet again.
    w.编辑框_要打开的EXCEL->clear();
    readWorkbook(w, *services_, file, QStringLiteral("1"));
    QCOMPARE(services_->texts(), QStringList({message}));
    // The sheet read before stays, and can still be imported.
    QCOMPARE(textsOf(w.选择列表框_列名), QStringList({"单位名称", "备用"}));
    // Goes through to a real import, since a list that merely looks intact could have lost the
    // data behind it.
    pickTable(w, QStringLiteral("来文单位信息表"));
    tickNamed(w.选择列表框_列名, {"单位名称"});
    tickNamed(w.选择列表框_字段, {"单位名称"});
    w.按钮_开始导入->click();
    QCOMPARE(services_->messages.last().text, ImportRun::successText());
    QCOMPARE(storedRows(QStringLiteral("来文单位信息表")).size(), 2);
}

void ImportWindowTest::tickButtons()
{
    ImportWindow w;
    readWorkbook(w, *services_, fixture("inline.xlsx"), QStringLiteral("1"));
    pickTable(w, QStringLiteral("来文单位信息表"));
    // Only the second item is ticked, so inverting must change both: the first gains its tick and
    // the second loses it.
    itemNamed(w.选择列表框_列名, QStringLiteral("备用"))->setCheckState(Qt::Checked);
    w.按钮_反选列名->click();
    QCOMPARE(tickedOf(w.选择列表框_列名), QStringList({"单位名称"}));
    w.按钮_全选列名->click();
    QCOMPARE(tickedOf(w.选择列表框_列名), QStringList({"单位名称", "备用"}));
    w.按钮_取消选择列名->click();
    QCOMPARE(tickedOf(w.选择列表框_列名), QStringList());
    w.按钮_全选字段->click();
    QCOMPARE(tickedOf(w.选择列表框_字段), QStringList({"单位编号", "单位名称"}));
    w.按钮_反选字段->click();
    QCOMPARE(tickedOf(w.选择列表框_字段), QStringList());
    // Inverting an empty choice ticks everything, which gives the cancel button something to
    // clear.
    w.按钮_反选字段->click();
    w.按钮_取消选择字段->click();
    QCOMPARE(tickedOf(w.选择列表框_字段), QStringList());
    QCOMPARE(tickedOf(w.选择列表框_列名), QStringList()); // each list's buttons touch only that list
}

void ImportWindowTest::deleteAsksAndRemovesCurrentItem()
{
    ImportWindow w;
    readWorkbook(w, *services_, fixture("inline.xlsx"), QStringLiteral("1"));
    w.按钮_删除列名->click(); // no current item: asked, and yes removes nothing
    QCOMPARE(services_->texts(), QStringList({"确定要删除当前光标选中项目么？"}));
    QCOMPARE(w.选择列表框_列名->count(), 2);
    services_->messages.clear();
    // The ticked item is not the one removed: the current item is.
    itemNamed(w.选择列表框_列名, QStringLiteral("单位名称"))->setCheckState(Qt::Checked);
    w.选择列表框_列名->setCurrentItem(itemNamed(w.选择列表框_列名, QStringLiteral("备用")));
    // Answers are used in order: the first press gets no and removes nothing, the second gets yes.
    // Once they are used up a question counts as answered yes, as the field deletion below needs.
    services_->answers = {false, true};
    w.按钮_删除列名->click();
    QCOMPARE(w.选择列表框_列名->count(), 2);
    w.按钮_删除列名->click();
    QCOMPARE(textsOf(w.选择列表框_列名), QStringList({"单位名称"}));
    // Each press asked once, the refused one included.
    QCOMPARE(services_->messages.size(), 2);
    QCOMPARE(services_->messages[0].text, QStringLiteral("确定要删除当前光标选中项目么？"));
    QCOMPARE(services_->messages[0].title, QStringLiteral("提示"));
    QVERIFY(services_->messages[0].question);
    pickTable(w, QStringLiteral("收文登记表"));
    w.选择列表框_字段->setCurrentRow(0);
    w.按钮_删除字段->click();
    // The first field is gone and the one after it has moved up to index 0.
    QCOMPARE(w.选择列表框_字段->item(0)->text(), QStringLiteral("登记人"));
}

void ImportWindowTest::errorRowStoresNothingAndWindowStaysUsable()
{
    ImportWindow w;
    readWorkbook(w, *services_, fixture("bad_count.xlsx"), QStringLiteral("1"));
    pickTable(w, QStringLiteral("收文登记表"));
    // Ticks every column of the sheet. Two fields are ticked to match, or the check on equal
    // counts would stop the import before it reached the bad row.
    w.按钮_全选列名->click();
    tickNamed(w.选择列表框_字段, {"来文标题", "来文份数"});
    w.按钮_开始导入->click();
    QCOMPARE(services_->texts().last(), QStringLiteral("EXCEL表格第4行“来文份数”列的值“三份”不是整数，不能存入字段“来文份数”。\n"
                                                      "导入已撤销，数据库中没有存入任何数据。"));
    QVERIFY(storedRows(QStringLiteral("收文登记表")).isEmpty());
    // The failed import has to put the window back: bar and hint hidden, controls enabled, no
    // import under way.
    QVERIFY(w.progressBar->isHidden() && w.标签_导入提示->isHidden());
    QVERIFY(w.按钮_开始导入->isEnabled() && w.matchingBox->isEnabled() && !w.importing());
    // Untick the faulty column and import the titles alone.
    itemNamed(w.选择列表框_列名, QStringLiteral("来文份数"))->setCheckState(Qt::Unchecked);
    // Unticked on both sides, because one column against two fields would fail the check on
    // counts.
    itemNamed(w.选择列表框_字段, QStringLiteral("来文份数"))->setCheckState(Qt::Unchecked);
    w.按钮_开始导入->click();
    QCOMPARE(services_->texts().last(), ImportRun::successText());
    // Sheet rows 2 to 5. Row 4 is stored this time, as its bad count is no longer read.
    QCOMPARE(storedRows(QStringLiteral("收文登记表")).size(), 4);
}

void ImportWindowTest::readingAnotherSheetReplacesColumns()
{
    ImportWindow w;
    readWorkbook(w, *services_, fixture("documents.xlsx"), QStringLiteral("3"));
    pickTable(w, QStringLiteral("收文登记表"));
    // Also changes the format, from .xlsx to .xls, in the same window.
    readWorkbook(w, *services_, fixture("wide.xls"), QStringLiteral("1"));
    QCOMPARE(w.选择列表框_列名->count(), 70);
    // Index 69 is column 70, the last one.
    QCOMPARE(w.选择列表框_列名->item(69)->text(), QStringLiteral("来文标题"));
    QCOMPARE(w.选择列表框_字段->count(), 21); // the field list is untouched
    tickNamed(w.选择列表框_列名, {"来文标题"});
    tickNamed(w.选择列表框_字段, {"来文标题"});
    w.按钮_开始导入->click();
    QCOMPARE(services_->texts().last(), ImportRun::successText());
    const QList<QVariantMap> rows = storedRows(QStringLiteral("收文登记表"));
    QCOMPARE(rows.size(), 2);
    // The text ends in its sheet row, so the values come from the new sheet and not from the one
    // read before.
    QCOMPARE(rows[0].value(QStringLiteral("来文标题")).toString(), QStringLiteral("第七十列2"));
}

void ImportWindowTest::whileImportingProgressShowsAndInputIsRefused()
{
    ImportWindow w;
    readyToImportManyRows(w, *services_);
    // Runs while the import lets the window repaint: what shows, and a second press of
    // the button, which must not start another import.
    bool seen = false, barShown = false, hintShown = false, buttonEnabled = true, listsEnabled = true;
    // The click below does not return until the import is over, so the window can be observed only
    // from an event handled in between. A timer with interval 0 fires whenever the import lets
    // events through.
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (!w.importing() || seen)
            return;
        // Set before anything else, so that a later tick neither presses the button nor closes the
        // window again.
        seen = true;
        barShown = w.progressBar->isVisible();
        hintShown = w.标签_导入提示->isVisible();
        buttonEnabled = w.按钮_开始导入->isEnabled();
        listsEnabled = w.matchingBox->isEnabled();
        // The button should be disabled by now, which makes this press do nothing.
        QTest::mouseClick(w.按钮_开始导入, Qt::LeftButton);
        w.close(); // asks, and "no" goes on with the import
    });
    services_->answers = {false};
    watcher.start();
    w.按钮_开始导入->click();
    watcher.stop();
    QVERIFY(seen);
    QVERIFY(barShown && hintShown);
    QVERIFY(!buttonEnabled && !listsEnabled);
    QCOMPARE(w.progressBar->maximum(), 5000);
    // Exactly one question and one success. A second import started by the extra press would have
    // added messages.
    QCOMPARE(services_->texts(), QStringList({kStopQuestion, ImportRun::successText()}));
    QCOMPARE(storedRows(QStringLiteral("收文登记表")).size(), 5000);
    // Having answered no, the user keeps the window after the import as well.
    QVERIFY(w.isVisible());
}

void ImportWindowTest::closingWhileImportingStopsAndStoresNothing()
{
    // Both ways of leaving the window must pass through the same question.
    const struct {
        const char *how;
        std::function<void(ImportWindow &)> close;
    } ways[] = {{"close button", [](ImportWindow &w) { w.close(); }},
                {"Escape", [](ImportWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }}};
    for (const auto &way : ways) {
        // The window is new on each round but the folder is shared, so the first way must really
        // leave the table empty for the second.
        ImportWindow w;
        readyToImportManyRows(w, *services_);
        services_->messages.clear();
        // Also serves as the mark that closing was already tried, and therefore must not stay 0.
        int doneWhenAsked = 0;
        QTimer closer;
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!w.importing() || doneWhenAsked)
                return;
            // The bar may still stand at 0 when the first tick comes; qMax turns that into 1, so
            // the guard above holds and the window is closed once.
            doneWhenAsked = qMax(1, w.progressBar->value());
            way.close(w);
        });
        // Yes, stop the import.
        services_->answers = {true};
        closer.start();
        w.按钮_开始导入->click();
        closer.stop();
        QVERIFY2(doneWhenAsked > 0, way.how);
        QVERIFY2(!w.importing(), way.how);
        // First the question, then the notice that the import was stopped, and no success message.
        QCOMPARE(services_->texts(), QStringList({kStopQuestion, ImportRun::stoppedText()}));
        QVERIFY2(ImportRun::stoppedText().contains(QStringLiteral("数据库中没有存入任何数据")), way.how);
        // Rows handled before the stop are undone too, as the question had promised.
        QVERIFY2(storedRows(QStringLiteral("收文登记表")).isEmpty(), way.how);
        QVERIFY2(!w.isVisible(), way.how); // the window closes once told
    }
}

QTEST_MAIN(ImportWindowTest)
#include "tst_import_window.moc"
