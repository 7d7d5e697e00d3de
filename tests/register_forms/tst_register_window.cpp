// The register window driven as a clerk would: the proposed number and defaults, the
// required fields, saving, the lock pattern, 新增 and 修改, the Enter walk, the sender
// units, and a number taken by someone else before 保存.
#include "form_support.h"

#include "session/main_list.h"
#include "platform/numeric_edit.h"
#include "platform/refill_combo_box.h"
#include "records/text/date_text.h"
#include "register/register_window.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// These three texts get past the required-field check, so a test that calls fillRequired with its
// defaults can go straight to 保存 and later compare the stored row with the same constants.
const QString kUnit = QStringLiteral("省财政厅");
const QString kReference = QStringLiteral("财字〔2026〕3号");
const QString kTitle = QStringLiteral("关于预算的通知");

// Types the three fields without which 保存 refuses the form. Tests pass their own texts to reach a
// refusal (an empty string), to get a predictable attachment name ("A1"), or to push awkward
// characters through the save.
void fillRequired(RegisterWindow &w, const QString &unit = kUnit, const QString &reference = kReference,
                  const QString &title = kTitle)
{
    typeInto(w.编辑框_来文单位, unit);
    typeInto(w.编辑框_来文字号, reference);
    typeInto(w.编辑框_来文标题, title);
}

// The controls that lock after a save. The number box is left out because it is read-only even in
// a new form, and the file path and upload buttons because uploading stays possible while the
// fields are locked. An entry field missing from this list would escape the lock checks.
QList<QWidget *> entryControls(RegisterWindow &w)
{
    return {w.编辑框_登记人, w.编辑框_来文时间, w.日期框_来文时间, w.编辑框_发文时间, w.日期框_发文时间,
            w.编辑框_来文单位, w.组合框_来文单位, w.编辑框_来文字号, w.组合框_来源途径, w.编辑框_来文份数,
            w.编辑框_来文页数, w.组合框_秘级, w.组合框_缓急程度, w.编辑框_来文标题, w.编辑框_来文摘要,
            w.编辑框_附件说明};
}

// Which of 新增, 修改, 保存 are usable, and whether every entry field is.
QString lockState(RegisterWindow &w)
{
    // Both flags start true and any contrary control clears its flag. A single disabled field
    // among enabled ones clears both, which gives "mixed" and so matches neither expected state
    // below.
    bool allOpen = true, allLocked = true;
    for (QWidget *c : entryControls(w)) {
        allOpen = allOpen && c->isEnabled();
        allLocked = allLocked && !c->isEnabled();
    }
    // The booleans are formatted as 0 or 1, so a failed comparison prints the whole pattern, such
    // as "新增0 修改0 保存1 fields open", instead of one bare true or false.
    return QStringLiteral("新增%1 修改%2 保存%3 fields %4")
        .arg(w.按钮_新增->isEnabled())
        .arg(w.按钮_修改->isEnabled())
        .arg(w.按钮_保存->isEnabled())
        .arg(allOpen ? QStringLiteral("open") : allLocked ? QStringLiteral("locked") : QStringLiteral("mixed"));
}

// The first pattern holds for a fresh form, after a refused save and again after 修改 or 新增. The
// second holds after a successful save.
const QString kNewState = QStringLiteral("新增0 修改0 保存1 fields open");
const QString kSavedState = QStringLiteral("新增1 修改1 保存0 fields locked");

} // namespace

// Drives a real RegisterWindow against a temporary program folder and fake services. Qt Test runs
// init and cleanup around every data row as well as every plain test, so numbering starts from an
// empty table each time and no test may rely on rows left by another.
class RegisterWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> folder_;
    // Stands in for the clock, the message boxes with their answers, and the file chooser. Tests
    // set the inputs beforehand and read the recorded messages afterwards.
    std::unique_ptr<FakeServices> services_;
    // Counts how often the window asks for the main list to be refreshed: one per successful save,
    // none for a refused one.
    int refreshes_ = 0;

private slots:
    // The order matters for the tests that follow: folder, services and session must be in place
    // before a test constructs its window, because the window takes the number, the date and the
    // clerk's name from them.
    void init()
    {
        folder_ = std::make_unique<ProgramFolder>();
        services_ = std::make_unique<FakeServices>();
        // The fixed date is what makes the expectations literal: the year yields 202600001 as the
        // first number and the day yields 2026年3月5日 as the preset date.
        services_->clock = QDateTime(QDate(2026, 3, 5), QTime(10, 20, 0));
        resetSession();
        session().UserName = QStringLiteral("王明");
        refreshes_ = 0;
        // The callback captures this object, so cleanup has to remove it before the test object
        // goes away.
        MainList::setRefresher([this] { ++refreshes_; });
    }
    // Undoes init in reverse: the callback first, then the services, and the folder last, so
    // nothing set up later outlives what was set up before it.
    void cleanup()
    {
        MainList::setRefresher(nullptr);
        services_.reset();
        folder_.reset();
    }

    // A number is the four-digit year followed by a serial padded to five digits. The proposal is
    // the highest serial of the clock's year plus one, so 202600123 leads to 202600124, and a year
    // without documents starts at 00001.
    void proposesNextNumber_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QStringList() << 2026 << "202600001";
        QTest::newRow("only last year") << QStringList{"202500123"} << 2026 << "202600001";
        QTest::newRow("this year") << QStringList{"202500999", "202600123"} << 2026 << "202600124";
        // The highest number in the whole table is 202700005 here. Taking that as the base would
        // propose 202700006 in 2026, so the year has to be filtered before the maximum is taken.
        QTest::newRow("a later year is ignored") << QStringList{"202700005", "202600123"} << 2026 << "202600124";
        // After 99999 the serial grows to six digits. Compared as text, "202699999" beats
        // "2026100000" because 9 follows 1 at the fifth character, and the proposal would then be
        // 2026100000, which is already taken.
        QTest::newRow("numeric, not text order") << QStringList{"202699999", "2026100000"} << 2026 << "2026100001";
        QTest::newRow("first of a new year") << QStringList{"202600123"} << 2027 << "202700001";
    }
    void proposesNextNumber()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, year);
        QFETCH(QString, proposed);
        addDocuments(stored);
        // The clock is moved before the window exists, since the number is already in the box once
        // the constructor returns.
        services_->clock = QDateTime(QDate(year, 1, 2), QTime(8, 0));
        RegisterWindow w;
        QCOMPARE(w.编辑框_登记号->text(), proposed);
    }

    void newFormDefaults()
    {
        RegisterWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("来文登记"));
        QCOMPARE(w.size(), QSize(615, 446));
        QCOMPARE(w.编辑框_登记号->text(), QStringLiteral("202600001"));
        QVERIFY(w.编辑框_登记号->isReadOnly());
        QCOMPARE(w.编辑框_来文时间->text(), QStringLiteral("2026年3月5日"));
        QCOMPARE(w.编辑框_登记人->text(), QStringLiteral("王明"));
        // The two number boxes are cast to QLineEdit because a braced list in a range-for needs
        // one common element type.
        for (QLineEdit *e : {w.编辑框_发文时间, w.编辑框_来文单位, w.编辑框_来文字号,
                             static_cast<QLineEdit *>(w.编辑框_来文份数), static_cast<QLineEdit *>(w.编辑框_来文页数),
                             w.编辑框_文件路径})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        for (QComboBox *c : {w.组合框_来源途径, w.组合框_秘级, w.组合框_缓急程度})
            QVERIFY2(c->currentText().isEmpty(), qPrintable(c->objectName()));
        QCOMPARE(w.组合框_秘级->count(), 4);
        QCOMPARE(w.组合框_来源途径->itemText(4), QStringLiteral("OA系统"));
        QCOMPARE(lockState(w), kNewState);
        QVERIFY(w.attachments().pending().isEmpty());
        QVERIFY(services_->messages.isEmpty());
    }

    // The fields are checked in the order unit, reference, title. Several rows leave more than one
    // empty to show that the first gap alone is reported: with unit and title missing, the message
    // names the unit.
    void requiredFieldsInOrder_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << "" << "" << "" << "请填写来文单位后再保存！";
        QTest::newRow("unit and title empty") << "" << "X" << "" << "请填写来文单位后再保存！";
        QTest::newRow("reference and title empty") << "U" << "" << "" << "请填写来文字号后再保存！";
        QTest::newRow("title empty") << "U" << "X" << "" << "请填写来文标题后再保存！";
        // Only a text without any character is empty.
        QTest::newRow("a blank is text") << " " << " " << "" << "请填写来文标题后再保存！";
    }
    void requiredFieldsInOrder()
    {
        QFETCH(QString, unit);
        QFETCH(QString, reference);
        QFETCH(QString, title);
        QFETCH(QString, message);
        RegisterWindow w;
        fillRequired(w, unit, reference, title);
        w.按钮_保存->click();
        // Comparing the whole list also proves that no second message followed. The checks after
        // it establish that a refusal stores nothing, refreshes nothing, and leaves the form open
        // with the typed text intact.
        QCOMPARE(services_->texts(), QStringList{message});
        QCOMPARE(services_->messages.first().title, QStringLiteral("信息："));
        QCOMPARE(documentCount(), 0);
        QCOMPARE(refreshes_, 0);
        QCOMPARE(lockState(w), kNewState);
        QCOMPARE(w.编辑框_来文单位->text(), unit);
    }

    // Fills some fields through list choices, some by typing, and leaves others alone, then reads
    // the row back column by column. Untouched text fields must arrive as empty strings and the
    // untouched page count as 0.
    void saveStoresTheFormAndLocks()
    {
        RegisterWindow w;
        fillRequired(w);
        typeInto(w.编辑框_来文份数, QStringLiteral("3"));
        // Chosen by position, so these lines also pin the list order: entry 1 of the source list
        // must be 普通信函 and entry 2 of the secrecy list 机密, as the stored texts are compared below.
        w.组合框_来源途径->setCurrentIndex(1);
        w.组合框_秘级->setCurrentIndex(2);
        w.组合框_缓急程度->setEditText(QStringLiteral("加急"));
        typeInto(w.编辑框_来文摘要, QStringLiteral("第一行\n第二行"));
        w.按钮_保存->click();

        QVERIFY(services_->messages.isEmpty());
        const StoredDocument d = storedDocument(QStringLiteral("202600001"));
        QVERIFY(d.found);
        QCOMPARE(d.text("登记人"), QStringLiteral("王明"));
        // The clock says 10:20, yet the stored value is midnight: the date passes through the
        // box's text, which carries no time of day.
        QCOMPARE(d.date("来文时间"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        QCOMPARE(d.date("发文时间"), DateText::emptyDate()); // never filled in
        QCOMPARE(d.text("来文单位"), kUnit);
        QCOMPARE(d.text("来文字号"), kReference);
        QCOMPARE(d.text("来源途径"), QStringLiteral("普通信函"));
        QCOMPARE(d.integer("来文份数"), 3);
        QCOMPARE(d.integer("来文页数"), 0); // empty box
        QCOMPARE(d.text("秘级"), QStringLiteral("机密"));
        QCOMPARE(d.text("缓急程度"), QStringLiteral("加急"));
        QCOMPARE(d.text("来文标题"), kTitle);
        QCOMPARE(d.text("来文摘要"), QStringLiteral("第一行\n第二行"));
        QCOMPARE(d.text("附件说明"), QString());
        QCOMPARE(d.text("存放路径"), QString());
        QCOMPARE(d.text("处理状态"), QStringLiteral("新登记"));

        QCOMPARE(lockState(w), kSavedState);
        QVERIFY(!w.correcting());
        QCOMPARE(refreshes_, 1);
        // The upload stays usable while the fields are locked.
        QVERIFY(w.按钮_选择文件->isEnabled() && w.按钮_上传文件->isEnabled());
    }

    void correctionRewritesTheSameRow()
    {
        RegisterWindow w;
        fillRequired(w);
        w.按钮_保存->click();
        // Someone moved it on meanwhile; a correction here registers it again.
        {
            // The inner scope closes this separate connection and its recordset before the window
            // saves again, so the two do not hold the row at the same time.
            Connection db;
            RecordStore::connect(db);
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 收文登记表 where 登记号='202600001'"));
            rs.setText("处理状态", QStringLiteral("已签拟办"));
            QVERIFY(rs.update());
        }
        w.按钮_修改->click();
        QVERIFY(w.correcting());
        QCOMPARE(lockState(w), kNewState);
        typeInto(w.编辑框_来文标题, QStringLiteral("更正后的标题"));
        w.按钮_保存->click();

        // One row after two saves shows that the correction updated the existing document. The
        // status falls back to 新登记 although it had been moved on in between, and the second save
        // triggers its own refresh.
        QCOMPARE(documentCount(), 1);
        const StoredDocument d = storedDocument(QStringLiteral("202600001"));
        QCOMPARE(d.text("来文标题"), QStringLiteral("更正后的标题"));
        QCOMPARE(d.text("处理状态"), QStringLiteral("新登记"));
        QCOMPARE(lockState(w), kSavedState);
        QCOMPARE(refreshes_, 2);
    }

    // Saves a document with an attachment, presses 新增 and saves a second one. The point is that
    // nothing of the first leaks into the second, neither field contents nor the uploaded file.
    void newAfterSaveStartsAfresh()
    {
        addDocuments({QStringLiteral("202600123")});
        QTemporaryDir scans;
        const QString scan = scans.filePath(QStringLiteral("scan.pdf"));
        // The temporary QFile closes at the end of the statement and leaves an empty file behind,
        // which is enough for an upload.
        QFile(scan).open(QIODevice::WriteOnly);

        RegisterWindow w;
        QCOMPARE(w.编辑框_登记号->text(), QStringLiteral("202600124"));
        fillRequired(w, kUnit, QStringLiteral("A1"));
        typeInto(w.编辑框_发文时间, QStringLiteral("2026年3月1日"));
        typeInto(w.编辑框_来文份数, QStringLiteral("2"));
        typeInto(w.编辑框_来文摘要, QStringLiteral("摘要"));
        typeInto(w.编辑框_附件说明, QStringLiteral("附件一份"));
        w.组合框_秘级->setCurrentIndex(0);
        typeInto(w.编辑框_文件路径, scan);
        w.按钮_上传文件->click();
        w.按钮_保存->click();
        // The stored path is built from the number, a hyphen, the reference and the source file's
        // extension: 202600124, A1 and .pdf.
        QCOMPARE(storedDocument(QStringLiteral("202600124")).text("存放路径"), QStringLiteral("\\file\\202600124-A1.pdf"));

        services_->messages.clear();
        w.按钮_新增->click();
        QCOMPARE(w.编辑框_登记号->text(), QStringLiteral("202600125"));
        QCOMPARE(lockState(w), kNewState);
        for (QLineEdit *e : {w.编辑框_发文时间, w.编辑框_来文单位, w.编辑框_来文字号,
                             static_cast<QLineEdit *>(w.编辑框_来文份数), w.编辑框_文件路径})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        for (QPlainTextEdit *t : {w.编辑框_来文标题, w.编辑框_来文摘要, w.编辑框_附件说明})
            QVERIFY2(t->toPlainText().isEmpty(), qPrintable(t->objectName()));
        QVERIFY(w.组合框_秘级->currentText().isEmpty());
        QCOMPARE(w.编辑框_来文时间->text(), QStringLiteral("2026年3月5日"));
        QCOMPARE(w.编辑框_登记人->text(), QStringLiteral("王明"));
        QVERIFY(w.attachments().pending().isEmpty());

        fillRequired(w, kUnit, QStringLiteral("A2"));
        w.按钮_保存->click();
        // An upload still pending from the first document would show up here as a path. The count
        // of 3 is the prepared row plus the two saved ones.
        QCOMPARE(storedDocument(QStringLiteral("202600125")).text("存放路径"), QString());
        QCOMPARE(documentCount(), 3);
    }

    // The form proposes a number when it opens, but the number is settled at the save. If someone
    // else has stored it by then, the form must move on to the next free one and take its uploaded
    // file along, without touching the other row.
    void takenNumberMovesToTheNextFree()
    {
        addDocuments({QStringLiteral("202600123")});
        QTemporaryDir scans;
        const QString scan = scans.filePath(QStringLiteral("scan.pdf"));
        QFile(scan).open(QIODevice::WriteOnly);

        RegisterWindow w;
        QCOMPARE(w.编辑框_登记号->text(), QStringLiteral("202600124"));
        fillRequired(w, kUnit, QStringLiteral("A1"));
        typeInto(w.编辑框_文件路径, scan);
        w.按钮_上传文件->click();
        // Another workstation registers 202600124 before this form is saved.
        addDocuments({QStringLiteral("202600124")});
        // Drops anything the upload reported, so that the comparison after the save sees the
        // renumbering message alone.
        services_->messages.clear();
        w.按钮_保存->click();

        QCOMPARE(services_->texts(),
                 QStringList{QStringLiteral("登记号202600124已被使用，本文件已改用登记号202600125。")});
        QCOMPARE(w.编辑框_登记号->text(), QStringLiteral("202600125"));
        QCOMPARE(documentCount(), 3);
        // The other workstation's row still has the title that addDocuments gave it, so the save
        // did not overwrite it.
        QCOMPARE(storedDocument(QStringLiteral("202600124")).text("来文标题"), QStringLiteral("标题202600124"));
        const StoredDocument mine = storedDocument(QStringLiteral("202600125"));
        QCOMPARE(mine.text("来文标题"), kTitle);
        // The uploaded copy follows the number it is stored under.
        QCOMPARE(mine.text("存放路径"), QStringLiteral("\\file\\202600125-A1.pdf"));
        // Tests for null and not for emptiness: the scan has no bytes, so even a correctly stored
        // copy reads back as empty.
        QVERIFY(!attachmentBytes(QStringLiteral("\\file\\202600125-A1.pdf")).isNull());
        QCOMPARE(lockState(w), kSavedState);
        QCOMPARE(refreshes_, 1);
    }

    // A text that gives no valid date is stored as the empty date without any message; it does not
    // block the save. A time after the date is read past and dropped, so 9时5分 becomes midnight.
    void datesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("stored");
        const QDateTime empty = DateText::emptyDate();
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("no date") << "下周一" << empty;
        QTest::newRow("month 13") << "2026年13月1日" << empty;
        QTest::newRow("Chinese form") << "2025年12月31日" << QDateTime(QDate(2025, 12, 31), QTime(0, 0));
        QTest::newRow("time dropped") << "2025年12月31日9时5分" << QDateTime(QDate(2025, 12, 31), QTime(0, 0));
        QTest::newRow("hyphens") << "2026-3-7" << QDateTime(QDate(2026, 3, 7), QTime(0, 0));
    }
    void datesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, stored);
        RegisterWindow w;
        fillRequired(w);
        // This box starts with today's date, the next one starts empty. The row with an empty text
        // therefore also shows that clearing the preset stores the empty date and not today.
        typeInto(w.编辑框_来文时间, typed);
        typeInto(w.编辑框_发文时间, typed);
        w.按钮_保存->click();
        QVERIFY(services_->messages.isEmpty());
        const StoredDocument d = storedDocument(QStringLiteral("202600001"));
        QCOMPARE(d.date("来文时间"), stored);
        QCOMPARE(d.date("发文时间"), stored);
    }

    void pickedDateFillsTheBox()
    {
        RegisterWindow w;
        // The picker's value carries 16:45, but the text box receives the date part alone.
        w.日期框_发文时间->setDateTime(QDateTime(QDate(2026, 2, 14), QTime(16, 45)));
        QCOMPARE(w.编辑框_发文时间->text(), QStringLiteral("2026年2月14日"));
    }

    // Each value would be damaged or would change the statement if it were pasted into SQL
    // unescaped, or would be cut if a length limit applied. The last row is 40,001 characters
    // long.
    void textsAreStoredLiterally_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << "O'Neil's 通知";
        QTest::newRow("quote ends the literal") << "x' or '1'='1";
        QTest::newRow("double quotes") << "\"急件\"";
        QTest::newRow("brackets and wildcards") << "[机要]%_^*?#!";
        QTest::newRow("longer than 32,767 characters") << QString(40000, QLatin1Char('x')) + QStringLiteral("尾");
    }
    void textsAreStoredLiterally()
    {
        QFETCH(QString, value);
        // Set before the window is built, because the registrar's box is filled from the session
        // at that moment. This sends the awkward text through that column too.
        session().UserName = value;
        RegisterWindow w;
        fillRequired(w, value, value, value);
        w.组合框_来源途径->setEditText(value);
        w.组合框_秘级->setEditText(value);
        w.组合框_缓急程度->setEditText(value);
        typeInto(w.编辑框_来文摘要, value);
        typeInto(w.编辑框_附件说明, value);
        w.按钮_保存->click();
        QVERIFY(services_->messages.isEmpty());
        const StoredDocument d = storedDocument(QStringLiteral("202600001"));
        QVERIFY(d.found);
        for (const char *c : {"登记人", "来文单位", "来文字号", "来源途径", "秘级", "缓急程度", "来文标题", "来文摘要",
                              "附件说明"})
            QCOMPARE(d.text(c), value);
        // A correction finds the row again by its number.
        w.按钮_修改->click();
        // Doubling the text makes the corrected title differ from the first one, so an update that
        // silently failed would be noticed. For the longest row it reaches 80,002 characters.
        typeInto(w.编辑框_来文标题, value + value);
        w.按钮_保存->click();
        QCOMPARE(storedDocument(QStringLiteral("202600001")).text("来文标题"), value + value);
        QCOMPARE(documentCount(), 1);
    }

    // What a number box holds is stored as that number or refused with a message,
    // never cut or clamped to another number.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("copies");
        // Negative numbers are legal in the box, but none of the rows stores one, which leaves -1
        // free as the mark for a refusal.
        QTest::addColumn<int>("stored"); // -1: refused
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("full-width digits") << "２３" << 23;
        QTest::newRow("greatest") << "2147483647" << 2147483647;
        QTest::newRow("above 32 bits") << "99999999999" << -1;
        QTest::newRow("just above") << "2147483648" << -1;
        QTest::newRow("exponent") << "1e3" << -1;
        QTest::newRow("decimal point") << "1.5" << -1;
    }
    void numberBoxes()
    {
        QFETCH(QString, copies);
        QFETCH(int, stored);
        RegisterWindow w;
        fillRequired(w);
        // setText bypasses the filtering of key presses, so texts such as "1e3" can get into the
        // box at all.
        w.编辑框_来文份数->setText(copies); // as a paste or an input method may leave it
        // click() does not move the focus, so the box has had no focus-out to rewrite its text.
        // The save itself has to read "２３" as 23 and refuse 2147483648.
        w.按钮_保存->click();
        if (stored >= 0) {
            QVERIFY(services_->messages.isEmpty());
            QCOMPARE(storedDocument(QStringLiteral("202600001")).integer("来文份数"), stored);
        } else {
            QCOMPARE(services_->texts(),
                     QStringList{QStringLiteral("来文份数只能填写-2147483648到2147483647之间的整数，请改正后再保存！")});
            QCOMPARE(documentCount(), 0);
            QCOMPARE(w.编辑框_来文份数->text(), copies); // kept for the clerk to correct
            QVERIFY(w.按钮_保存->isEnabled());
        }
    }

    // The unit list is read from the table when it drops down, not when the window opens. The test
    // covers its order, choosing an entry by key, and a refill after the table has changed.
    void senderUnitList()
    {
        {
            Connection db;
            RecordStore::connect(db);
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 来文单位信息表"));
            // Inserted out of order on purpose, so the expected order can come only from sorting.
            for (const QString &u : {QStringLiteral("重庆市政府"), QStringLiteral("北京市政府"),
                                     QStringLiteral("安徽省政府"), QStringLiteral("O'Neil & Co")}) {
                rs.addNew();
                rs.setText("单位名称", u);
                QVERIFY(rs.update());
            }
        }
        RegisterWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.组合框_来文单位->width(), w.编辑框_来文单位->width() + 16);
        // Empty until the first drop-down, although the table already holds four units.
        QCOMPARE(w.组合框_来文单位->count(), 0);
        w.组合框_来文单位->showPopup();
        QStringList listed;
        for (int i = 0; i < w.组合框_来文单位->count(); ++i)
            listed << w.组合框_来文单位->itemText(i);
        // Ascending in the order of the Chinese code page: pinyin order for these.
        QCOMPARE(listed, (QStringList{QStringLiteral("O'Neil & Co"), QStringLiteral("安徽省政府"),
                                      QStringLiteral("北京市政府"), QStringLiteral("重庆市政府")}));
        // Filling the list is no choice: the typed unit stays.
        QVERIFY(w.编辑框_来文单位->text().isEmpty());
        QAbstractItemView *view = w.组合框_来文单位->view();
        // Row 2 counts from zero in the sorted list: O'Neil & Co, 安徽省政府, then 北京市政府.
        view->setCurrentIndex(view->model()->index(2, 0));
        // The key goes to the popup's view so that the choice counts as the user's own. Setting
        // the combo box's index from code would not emit its activated signal.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(w.编辑框_来文单位->text(), QStringLiteral("北京市政府"));

        // A unit added meanwhile shows at the next drop-down, without duplicates.
        {
            Connection db;
            RecordStore::connect(db);
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 来文单位信息表"));
            rs.addNew();
            rs.setText("单位名称", QStringLiteral("北京大学"));
            QVERIFY(rs.update());
        }
        w.组合框_来文单位->showPopup();
        // Four old units plus the new one. Appending to the old list without clearing it would
        // give nine. 北京大学 sorts before 北京市政府 because da precedes shi in pinyin.
        QCOMPARE(w.组合框_来文单位->count(), 5);
        QCOMPARE(w.组合框_来文单位->itemText(2), QStringLiteral("北京大学"));
        w.组合框_来文单位->hidePopup();
    }

    // Enter in a filled field moves on at once. In an empty one it asks first: OK moves on, Cancel
    // stays. The answer column has no effect in rows where no question is expected.
    void enterWalk_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // empty: none is asked
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("filled moves on") << "编辑框_登记人" << "王明" << true << "" << "编辑框_来文时间";
        QTest::newRow("empty, OK") << "编辑框_来文单位" << "" << true << "来文单位未填写，确定要跳到下一编辑框么？"
                                   << "编辑框_来文字号";
        QTest::newRow("empty, Cancel") << "编辑框_来文单位" << "" << false
                                       << "来文单位未填写，确定要跳到下一编辑框么？" << "编辑框_来文单位";
        // The walk goes from the receipt date straight to the sender unit and passes over 发文时间,
        // which lies between them in the form's list of controls.
        QTest::newRow("time empty") << "编辑框_来文时间" << "" << true << "来文时间未填写，确定要跳到下一编辑框么？"
                                    << "编辑框_来文单位";
        QTest::newRow("copies to pages") << "编辑框_来文份数" << "2" << true << "" << "编辑框_来文页数";
        QTest::newRow("pages to secrecy") << "编辑框_来文页数" << "" << true
                                          << "来文页数未填写，确定要跳到下一编辑框么？" << "组合框_秘级";
        QTest::newRow("secrecy empty") << "组合框_秘级" << "" << true << "文件秘级未选择，确定要跳到下一编辑框么？"
                                       << "组合框_缓急程度";
        QTest::newRow("urgency, Cancel") << "组合框_缓急程度" << "" << false
                                         << "文件缓急程度未选择，确定要跳到下一编辑框么？" << "组合框_缓急程度";
        QTest::newRow("title to summary") << "编辑框_来文标题" << "标题" << true << "" << "编辑框_来文摘要";
        QTest::newRow("summary empty") << "编辑框_来文摘要" << "" << true << "文件摘要未填写，确定要跳到下一编辑框么？"
                                       << "编辑框_附件说明";
        QTest::newRow("last field to the file button") << "编辑框_附件说明" << "" << true
                                                       << "文件附件说明未填写，确定要跳到下一编辑框么？"
                                                       << "按钮_选择文件";
    }
    void enterWalk()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(QString, focusAfter);
        RegisterWindow w;
        w.show();
        // Focus is given only inside an active window; without this wait the hasFocus check below
        // could fail depending on timing.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *start = w.findChild<QWidget *>(field);
        QVERIFY(start);
        if (auto *e = qobject_cast<QLineEdit *>(start))
            typeInto(e, text);
        else if (auto *t = qobject_cast<QPlainTextEdit *>(start))
            typeInto(t, text);
        else if (auto *c = qobject_cast<QComboBox *>(start))
            c->setEditText(text);
        start->setFocus();
        QVERIFY(start->hasFocus());
        services_->answers = {answer};
        // The key is sent to whichever widget really holds the focus, which in a composite control
        // may be an inner one. It is remembered because the press can move the focus, and the
        // release still goes to the same receiver.
        QWidget *receiver = QApplication::focusWidget();
        QTest::keyPress(receiver, Qt::Key_Return);
        QTest::keyRelease(receiver, Qt::Key_Return);

        // No question must become an empty list; a list holding one empty string would not equal
        // it.
        const QStringList expected = question.isEmpty() ? QStringList() : QStringList{question};
        QCOMPARE(services_->texts(), expected);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An inner widget without a name of its own is reported under its parent's name, so the
        // table can use the names of the form's fields throughout.
        const QString focusedName = focused->objectName().isEmpty() && focused->parentWidget()
                                        ? focused->parentWidget()->objectName()
                                        : focused->objectName();
        QCOMPARE(focusedName, focusAfter);
        // Enter neither starts a new line nor saves.
        if (auto *t = qobject_cast<QPlainTextEdit *>(start))
            QCOMPARE(t->toPlainText(), text);
        // The required fields were not all filled, so this mainly guards against Enter reaching
        // 保存; the message comparison above would also catch the refusal.
        QCOMPARE(documentCount(), 0);
    }

    // The button reacts to a full press and release, not to a release alone. The file need not
    // exist, since the path is merely put into the box and nothing is uploaded.
    void keyOnFileButtonChoosesAFile()
    {
        services_->openFileAnswer = QStringLiteral("/home/clerk/scan.pdf");
        RegisterWindow w;
        // The release of a key pressed elsewhere (the Enter that closed a chooser or a
        // question) opens nothing.
        QTest::keyRelease(w.按钮_选择文件, Qt::Key_Return);
        QVERIFY(w.编辑框_文件路径->text().isEmpty());
        QTest::keyPress(w.按钮_选择文件, Qt::Key_Space);
        QTest::keyRelease(w.按钮_选择文件, Qt::Key_Space);
        QCOMPARE(w.编辑框_文件路径->text(), QStringLiteral("/home/clerk/scan.pdf"));
        // Cancelling the chooser changes nothing.
        services_->openFileAnswer.clear();
        // An empty answer plays a cancelled chooser; the path picked earlier must survive it.
        w.按钮_选择文件->click();
        QCOMPARE(w.编辑框_文件路径->text(), QStringLiteral("/home/clerk/scan.pdf"));
    }
};

// Supplies main with the application object that widgets need. The include below it brings in the
// generated meta-object code, required because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(RegisterWindowTest)
#include "tst_register_window.moc"
