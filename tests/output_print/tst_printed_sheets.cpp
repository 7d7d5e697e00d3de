// The circulation sheet, the circulation detail sheet and the list report: what is
// filled in, what reaches the preview or the printer, and the pages as programs
// outside ours read them.
#include "lists/list_queries.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tests/support/register_fixture.h"
#include "output/circulation_sheet.h"
#include "output/print_list_report.h"
#include "register/workflow.h"
#include "session/session.h"
#include "tests/output_print/print_fixture.h"

// Lets a ListRequest travel through a QTest data column; it has to stand at global scope, ahead of
// the addColumn<ListRequest> and QFETCH that use it.
Q_DECLARE_METATYPE(ListRequest)

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kSheet = QStringLiteral("202600001"); // 秘密, 10 pages, 北京市财政局
}

// Cases call the printing functions or the toolbar command and then look at what services_ kept:
// previews, direct prints and messages. init() and cleanup() run around every data row, so a row
// may change the register or the templates without touching the next. A _data function runs before
// init() and must not use folder_ or services_.
class PrintedSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheetControlsHoldTheDocument();
    void printingDayFollowsTheDateForm_data();
    void printingDayFollowsTheDateForm();
    void secrecyMark_data();
    void secrecyMark();
    void sheetPdfReadsBack();
    void previewOrBatch_data();
    void previewOrBatch();
    void batchWithoutPrinterSaysSoOnce();
    void templateProblemsAreReportedOnce_data();
    void templateProblemsAreReportedOnce();
    void batchWhoseFirstDocumentIsGone();
    void missingDocument_data();
    void missingDocument();
    void longTextsStayInTheirBoxes();
    void numberCode128CannotCarry();
    void detailSheetListsTheHandOvers_data();
    void detailSheetListsTheHandOvers();
    void detailSheetLongOpinionStaysOnItsPage();
    void listReportQuery_data();
    void listReportQuery();
    void listReportPrintsTheList();

private:
    // Shared by all cases, unlike the two pointers below, which are made anew for each data row.
    QTemporaryDir pdfs_;
    PrintFolder *folder_ = nullptr;
    PrintingServices *services_ = nullptr;
};

void PrintedSheetsTest::init()
{
    // VELMORA_KEEP_PDFS=1 keeps the printed pages for a look.
    pdfs_.setAutoRemove(qEnvironmentVariableIsEmpty("VELMORA_KEEP_PDFS"));
    resetSession();
    folder_ = new PrintFolder;
    services_ = new PrintingServices(pdfs_.path());
    // Printed as 拟办落款署名. It is set after resetSession(), so the reset cannot take it away again.
    session().SignatureText = QStringLiteral("办公室");
}

void PrintedSheetsTest::cleanup()
{
    resetSession();
    delete services_;
    delete folder_;
}

// Follows one document from its stored fields to the controls of the sheet. Three fields are set
// first to bring in a long-hand opinion, a page count of zero and a time of day.
void PrintedSheetsTest::sheetControlsHoldTheDocument()
{
    setDocumentField(kSheet, QStringLiteral("拟办意见"), QStringLiteral("请张局长阅示。"));
    // Zero is a value, not a blank: the control must show "0".
    setDocumentField(kSheet, QStringLiteral("来文页数"), 0);
    // The printed form drops leading zeros, so 09:05 becomes 9时5分, and the UTC time is printed
    // without a shift to the machine's own zone.
    setDocumentField(kSheet, QStringLiteral("发文时间"), QDateTime(QDate(2025, 12, 28), QTime(9, 5), Qt::UTC));
    const QString before = storedData();
    PrintCirculationSheet(kSheet, {});
    QCOMPARE(services_->texts(), QStringList());
    // Has to pass before previews[0] is touched; a failing QCOMPARE leaves the function here.
    QCOMPARE(services_->previews.size(), 1);
    const PrintedJob &job = services_->previews[0];
    const QHash<QString, QString> expected = {
        {QStringLiteral("报表标题"), QStringLiteral("收文处理笺")},
        {QStringLiteral("收文编号"), kSheet},
        {QStringLiteral("来文页数"), QStringLiteral("0")},
        {QStringLiteral("Barcode1"), kSheet},
        {QStringLiteral("来文单位"), QStringLiteral("北京市财政局")},
        {QStringLiteral("来文字号"), QStringLiteral("京财[2026]1号")},
        {QStringLiteral("收文日期"), QStringLiteral("2026年1月5日")},
        {QStringLiteral("发文日期"), QStringLiteral("2025年12月28日9时5分")},
        {QStringLiteral("机密程度"), QStringLiteral("秘密")},
        {QStringLiteral("缓急程度"), QStringLiteral("加急")},
        {QStringLiteral("来文标题"), QStringLiteral("关于预算编制的通知")},
        {QStringLiteral("来文摘要"), QStringLiteral("摘要202600001")},
        {QStringLiteral("拟办意见"), QStringLiteral("请张局长阅示。")},
        {QStringLiteral("拟办落款署名"), QStringLiteral("办公室")},
        {QStringLiteral("拟办落款时间"), QStringLiteral("二零二六年十二月十三日")},
    };
    // A control the job does not have yields an empty text, which matches none of the expected
    // values and so fails too.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(job.texts.value(it.key()), it.value());
    QCOMPARE(storedData(), before); // printing writes nothing
}

void PrintedSheetsTest::printingDayFollowsTheDateForm_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("printed");
    // In the Chinese form the year is read digit by digit, 2030 as 二零三零, while month and day are
    // read as numbers: 10 as 十, 31 as 三十一, and in the next row 20 as 二十.
    QTest::newRow("Chinese, end of October") << QDate(2030, 10, 31) << 0 << QStringLiteral("二零三零年十月三十一日");
    QTest::newRow("Chinese, twentieth") << QDate(2025, 11, 20) << 0 << QStringLiteral("二零二五年十一月二十日");
    QTest::newRow("Arabic") << QDate(2024, 3, 5) << 1 << QStringLiteral("2024年3月5日");
    QTest::newRow("any other form is Arabic") << QDate(2024, 3, 5) << 7 << QStringLiteral("2024年3月5日");
}

void PrintedSheetsTest::printingDayFollowsTheDateForm()
{
    QFETCH(QDate, today);
    QFETCH(int, form);
    QFETCH(QString, printed);
    // One minute before midnight UTC: converted to a zone east of it, the clock would already show
    // the next day, 1 November instead of 31 October 2030. The clock is set before printing
    // because the sheet takes its day from it.
    services_->clock = QDateTime(today, QTime(23, 59), Qt::UTC);
    session().DateForm = form;
    PrintCirculationSheet(kSheet, {});
    // With no preview at all, value(0) gives an empty job, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(services_->previews.value(0).texts.value(QStringLiteral("拟办落款时间")), printed);
}

void PrintedSheetsTest::secrecyMark_data()
{
    QTest::addColumn<QString>("secrecy");
    QTest::addColumn<bool>("shown");
    // Of the five values tried, this alone hides the mark; a document without any secrecy level
    // still shows it.
    QTest::newRow("明电") << QStringLiteral("明电") << false;
    QTest::newRow("秘密") << QStringLiteral("秘密") << true;
    QTest::newRow("机密") << QStringLiteral("机密") << true;
    QTest::newRow("绝密") << QStringLiteral("绝密") << true;
    QTest::newRow("empty") << QString() << true;
}

void PrintedSheetsTest::secrecyMark()
{
    QFETCH(QString, secrecy);
    QFETCH(bool, shown);
    // Written to the register rather than to a control, so the whole way from the stored field to
    // the mark is tested.
    setDocumentField(kSheet, QStringLiteral("秘级"), secrecy);
    PrintCirculationSheet(kSheet, {});
    const PrintedJob job = services_->previews.value(0);
    QCOMPARE(job.visible.value(QStringLiteral("密字")), shown);
    QCOMPARE(job.visible.value(QStringLiteral("密圆")), shown);
    QCOMPARE(job.texts.value(QStringLiteral("密字")), QStringLiteral("密")); // the template's own text stays
    // On the page: the mark sits on the title's line.
    const QStringList lines = pdfText(job.pdf).split(QLatin1Char('\n'));
    // Only this line is searched for 密, since a level such as 秘密 prints the same character
    // elsewhere on the form. The title itself does not contain it.
    const auto titleLine = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("收文处理笺")); });
    QVERIFY(titleLine != lines.end());
    QCOMPARE(titleLine->contains(QStringLiteral("密")), shown);
}

void PrintedSheetsTest::sheetPdfReadsBack()
{
    PrintCirculationSheet(kSheet, {});
    const QString pdf = services_->previews.value(0).pdf;
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(pdfPageCount(pdf), 1);
    const QString text = pdfText(pdf);
    // Values of the document are mixed with fixed captions of the form: 拟办意见 can only be the
    // caption here, because the fixture leaves the opinions empty.
    for (const QString &expected : {QStringLiteral("收文处理笺"), kSheet, QStringLiteral("关于预算编制的通知"),
                                    QStringLiteral("北京市财政局"), QStringLiteral("拟办意见"), QStringLiteral("传阅签名")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    // The bars are decoded from the rendered page by an outside program, so they must be legible
    // in print and not merely present.
    QCOMPARE(barcodesOnFirstPage(pdf), kSheet);
}

void PrintedSheetsTest::previewOrBatch_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("previewed");
    QTest::addColumn<QStringList>("printed");
    const QString a = QStringLiteral("202600001"), b = QStringLiteral("202600004"), c = QStringLiteral("202600007");
    QTest::newRow("none ticked: the current document, previewed") << QStringList() << QStringList{a} << QStringList();
    // The ticked document differs from the current one, 202600001, which shows that a tick takes
    // precedence.
    QTest::newRow("one ticked: that one, previewed") << QStringList{b} << QStringList{b} << QStringList();
    // The order 7, 1, 4 is neither ascending nor descending, so it can only survive if the batch
    // keeps the order it was given.
    QTest::newRow("three ticked: printed in row order") << QStringList{c, a, b} << QStringList() << QStringList{c, a, b};
}

void PrintedSheetsTest::previewOrBatch()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, previewed);
    QFETCH(QStringList, printed);
    // The second member is the current document, the third the ticked ones, the fifth the function
    // that prints a sheet. The last one, for the list report, stays empty as this command does not
    // need it.
    Workflow::ToolbarContext context{0, QStringLiteral("202600001"), ticked, nullptr, PrintCirculationSheet, {}};
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet, context);
    QStringList seen, sent;
    for (const PrintedJob &j : services_->previews)
        seen << j.texts.value(QStringLiteral("收文编号"));
    for (const PrintedJob &j : services_->direct)
        sent << j.texts.value(QStringLiteral("收文编号"));
    // Both lists are compared in every row, so a document that is previewed and printed as well
    // would be noticed.
    QCOMPARE(seen, previewed);
    QCOMPARE(sent, printed);
    // A batch is confirmed first; nothing else is said.
    QCOMPARE(services_->messages.size(), ticked.size() > 1 ? 1 : 0);
}

void PrintedSheetsTest::batchWithoutPrinterSaysSoOnce()
{
    services_->directOutcome = PrintJob::Outcome::NoPrinter;
    const QStringList ticked{QStringLiteral("202600001"), QStringLiteral("202600002"), QStringLiteral("202600003")};
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet,
                                {0, ticked[0], ticked, nullptr, PrintCirculationSheet, {}});
    // The first NoPrinter does not end the batch: every sheet is still tried, and only the message
    // is limited to one.
    QCOMPARE(services_->direct.size(), 3);
    const QStringList said = services_->texts();
    QCOMPARE(said.size(), 2); // the batch question, then the one message
    QVERIFY(said[1].contains(QStringLiteral("没有找到可用的打印机")));
}

void PrintedSheetsTest::templateProblemsAreReportedOnce_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("printed");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("不存在或无法读取") << 0;
    // Valid JSON up to the point where it is cut off, so reading starts and then fails in the
    // parser.
    QTest::newRow("malformed") << QByteArray("{\"controls\": [") << QStringLiteral("格式错误") << 0;
    QTest::newRow("unknown kind") << QByteArray(R"({"controls":[{"kind":"hologram","name":"x"}]})")
                                  << QStringLiteral("无法识别") << 0;
    // A template with only the title: everything else is missing, the sheet still prints.
    QTest::newRow("controls missing")
        << QByteArray(R"({"controls":[{"kind":"static","name":"报表标题","x":10,"y":10,"w":100,"h":10}]})")
        << QStringLiteral("缺少控件：收文编号、来文页数、Barcode1") << 3;
}

// One faulty template meets three documents, and the user must hear of it once, not three times.
// Changing the file is harmless to other rows, as init() makes a new program folder each time.
void PrintedSheetsTest::templateProblemsAreReportedOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    QFETCH(int, printed);
    QFile::remove(folder_->templatePath(QStringLiteral("cyd.grf")));
    if (!content.isEmpty()) {
        QFile f(folder_->templatePath(QStringLiteral("cyd.grf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object lives only in this block, so the content is flushed and closed before
        // the batch below reads the template.
        f.write(content);
    }
    const QStringList ticked{QStringLiteral("202600001"), QStringLiteral("202600002"), QStringLiteral("202600003")};
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet,
                                {0, ticked[0], ticked, nullptr, PrintCirculationSheet, {}});
    const QStringList texts = services_->texts();
    QCOMPARE(texts.size(), 2); // the batch question and one report
    QVERIFY2(texts[1].contains(said), qPrintable(texts[1]));
    QCOMPARE(services_->direct.size(), printed);
    if (printed)
        QCOMPARE(services_->direct[0].texts.value(QStringLiteral("报表标题")), QStringLiteral("收文处理笺"));
}

// Two problems meet here: the first document no longer exists, and the template is missing for the
// two that do. The template must be reported even though the first document of the batch never
// gets that far.
void PrintedSheetsTest::batchWhoseFirstDocumentIsGone()
{
    QFile::remove(folder_->templatePath(QStringLiteral("cyd.grf")));
    const QStringList ticked{QStringLiteral("202699999"), QStringLiteral("202600001"), QStringLiteral("202600002")};
    // Whatever suppresses repeated messages within a batch has to start afresh with the next one.
    for (int round = 0; round < 2; ++round) { // the same batch twice: reported each time
        // Emptied so that the count of three below belongs to this round alone.
        services_->messages.clear();
        Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintSheet,
                                    {0, ticked[1], ticked, nullptr, PrintCirculationSheet, {}});
        const QStringList texts = services_->texts();
        // The batch question, the missing document, and one template message for the two remaining
        // documents together.
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts[1].contains(QStringLiteral("202699999")));
        QVERIFY(texts[2].contains(QStringLiteral("不存在或无法读取")));
    }
}

void PrintedSheetsTest::missingDocument_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("said");
    QTest::newRow("deleted meanwhile") << QStringLiteral("202699999") << QStringLiteral("登记号为“202699999”的文件已不存在");
    // Put into a query unescaped, this number would read 登记号='1' or '1'='1' and match every row.
    // It must be looked up as plain text and found nowhere.
    QTest::newRow("a quote in the number") << QStringLiteral("1' or '1'='1") << QStringLiteral("已不存在");
    // An empty number gets a message of its own, asking for a choice instead of reporting a lost
    // document.
    QTest::newRow("none chosen") << QString() << QStringLiteral("当前没有数据被选择，请先选择数据！");
}

// Both sheets, the circulation sheet and the detail sheet, must refuse in the same words and open
// no preview; hence two messages for one number.
void PrintedSheetsTest::missingDocument()
{
    QFETCH(QString, number);
    QFETCH(QString, said);
    PrintCirculationSheet(number, {});
    PrintCirculationDetails(number);
    QCOMPARE(services_->previews.size(), 0);
    QCOMPARE(services_->texts().size(), 2);
    for (const QString &t : services_->texts())
        QVERIFY2(t.contains(said), qPrintable(t));
}

void PrintedSheetsTest::longTextsStayInTheirBoxes()
{
    QString title, opinion;
    // The numbered pieces make it visible how far a text was printed: piece 0 has to be on the
    // page, piece 399 must not be.
    for (int i = 0; i < 400; ++i) {
        title += QStringLiteral("关于加强第%1项工作的通知").arg(i);
        opinion += QStringLiteral("请各科室认真阅办第%1条。").arg(i);
    }
    setDocumentField(kSheet, QStringLiteral("来文标题"), title);
    setDocumentField(kSheet, QStringLiteral("拟办意见"), opinion);
    PrintCirculationSheet(kSheet, {});
    const PrintedJob job = services_->previews.value(0);
    // The text is shortened while the page is drawn, not while the control is filled.
    QCOMPARE(job.texts.value(QStringLiteral("来文标题")), title); // the control holds all of it
    QCOMPARE(pdfPageCount(job.pdf), 1);
    const QString text = pdfText(job.pdf);
    QVERIFY(text.contains(QStringLiteral("关于加强第0项工作的通知")));
    QVERIFY(text.contains(QStringLiteral("请各科室认真阅办第0条")));
    QVERIFY2(text.contains(QChar(0x2026)), "a text cut short ends in an ellipsis");
    QVERIFY(!text.contains(QStringLiteral("第399项"))); // the end did not spill over the form
    QVERIFY(text.contains(QStringLiteral("传阅签名")));  // and the rest of the form is still there
    // Even beside two overfull boxes the bars stay uncovered and readable.
    QCOMPARE(barcodesOnFirstPage(job.pdf), kSheet);
}

void PrintedSheetsTest::numberCode128CannotCarry()
{
    // Code 128 encodes ASCII characters only, so a number in Chinese characters has no bars. The
    // document itself is renamed, and the sheet is then asked for under the new number.
    setDocumentField(kSheet, QStringLiteral("登记号"), QStringLiteral("收文一号"));
    PrintCirculationSheet(QStringLiteral("收文一号"), {});
    const PrintedJob job = services_->previews.value(0);
    QCOMPARE(job.texts.value(QStringLiteral("Barcode1")), QStringLiteral("收文一号"));
    QCOMPARE(barcodesOnFirstPage(job.pdf), QString()); // no bars, but the number as text
    // Once in the control 收文编号 and once more where the bars would have been.
    QVERIFY(pdfText(job.pdf).count(QStringLiteral("收文一号")) >= 2);
}

void PrintedSheetsTest::detailSheetListsTheHandOvers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("readers");
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("读者%1").arg(i);
    QTest::newRow("ten hand-overs") << QStringLiteral("202600006") << ten;
    // This document has three hand-overs, of which one names no reader; that leaves two names to
    // look for but three detail rows to count.
    QTest::newRow("one without a reader") << QStringLiteral("202600007")
                                          << QStringList{QStringLiteral("李四"), QStringLiteral("赵六")};
    // No hand-overs is not an error: the sheet is still previewed, with its title row and zero
    // detail rows.
    QTest::newRow("none") << QStringLiteral("202600005") << QStringList();
}

void PrintedSheetsTest::detailSheetListsTheHandOvers()
{
    QFETCH(QString, number);
    QFETCH(QStringList, readers);
    const QString before = storedData();
    PrintCirculationDetails(number);
    QCOMPARE(services_->texts(), QStringList());
    const PrintedJob job = services_->previews.value(0);
    QCOMPARE(job.texts.value(QStringLiteral("登记号")), number);
    QCOMPARE(job.query, QStringLiteral("select * from 传阅登记表 where 登记号='%1'").arg(number));
    // Rows are counted apart from names because of the hand-over without a reader.
    const int expectedRows = number == QStringLiteral("202600007") ? 3 : int(readers.size());
    QCOMPARE(job.detailRows, expectedRows);
    const QString text = pdfText(job.pdf);
    QVERIFY(text.contains(QStringLiteral("传阅序号")) && text.contains(QStringLiteral("阅文意见")));
    // Each search starts where the previous name was found, so the names have to appear in this
    // order and not just somewhere on the page.
    int at = 0;
    for (const QString &reader : readers) { // in the order they were recorded
        // White space is required on both sides; otherwise 读者1 would also be found inside 读者10.
        const int found = text.indexOf(QRegularExpression(QStringLiteral("\\s%1\\s").arg(reader)), at);
        QVERIFY2(found >= 0, qPrintable(reader));
        at = found;
    }
    // Ten names and no eleventh mention: a hand-over printed twice would raise the count, and in
    // the other documents the word must not occur at all.
    QCOMPARE(text.count(QStringLiteral("读者")), number == QStringLiteral("202600006") ? 10 : 0);
    QCOMPARE(storedData(), before);
}

// An opinion too long for a page is cut there and not carried over, so two hand-overs take exactly
// two pages.
void PrintedSheetsTest::detailSheetLongOpinionStaysOnItsPage()
{
    const QString number = QStringLiteral("202600005"); // no hand-overs in the fixture
    QString opinion;
    for (int i = 0; i < 300; ++i)
        opinion += QStringLiteral("同意第%1项意见。").arg(i);
    {
        // The block ends the record set first and then the connection it is bound to, and both are
        // gone before the sheet reads the table.
        Connection db;
        RecordStore::connect(db);
        addHandOver(db, {number, QStringLiteral("1"), QStringLiteral("2026-01-21 09:00"), QStringLiteral("孙八")});
        addHandOver(db, {number, QStringLiteral("2"), QStringLiteral("2026-01-22 09:00"), QStringLiteral("周九")});
        Recordset rs;
        rs.bind(&db);
        // Selects the first of the two hand-overs just added, so the long opinion belongs to page
        // one and the short row has to follow it.
        rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='202600005' and 传阅序号='1'"));
        rs.setText("阅文意见", opinion);
        // The new text counts as stored only once update() succeeds; without it the sheet would
        // print an ordinary short row.
        QVERIFY(rs.update());
    }
    PrintCirculationDetails(number);
    const PrintedJob job = services_->previews.value(0);
    QCOMPARE(job.detailRows, 2);
    QCOMPARE(pdfPageCount(job.pdf), 2);
    // pdftotext ends each page with a form feed, which makes one piece per page; the empty piece
    // after the last is skipped.
    const QStringList sheets = pdfText(job.pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(sheets.size(), 2);
    // The long opinion fills the first page down to its last line and ends in "…"; the
    // page number below it is still readable.
    QVERIFY(sheets[0].contains(QStringLiteral("孙八")) && sheets[0].contains(QChar(0x2026)));
    QVERIFY(sheets[0].contains(QRegularExpression(QStringLiteral("第1页\\s*共2页"))));
    QVERIFY(!sheets[0].contains(QStringLiteral("第299项")));
    // The next hand-over starts the second page, under its own title row.
    QVERIFY(sheets[1].contains(QStringLiteral("周九")) && sheets[1].contains(QStringLiteral("传阅序号")));
    QVERIFY(sheets[1].contains(QRegularExpression(QStringLiteral("第2页\\s*共2页"))));
}

// Derives the expected report query from the list's own query for each view, so a change to the
// list's wording does not break the test; only the relation between the two is fixed here.
void PrintedSheetsTest::listReportQuery_data()
{
    QTest::addColumn<ListRequest>("list");
    QTest::addColumn<QString>("reportQuery");
    ListQueries::Inputs in;
    in.sortColumn = QStringLiteral("登记号");
    in.direction = QStringLiteral("ASC");
    for (int view = 0; view < ListQueries::kViewCount; ++view) {
        in.view = view;
        const QString q = ListQueries::text(in);
        const bool joined = view == ListQueries::InCirculation || view == ListQueries::CirculationEnded;
        QString widened = q;
        // The ten characters replaced are exactly "select 登记号": six letters, a space and three
        // characters. 登记人 is thereby added as the second column. The joined views start
        // differently and are passed on as they are.
        if (!joined)
            widened.replace(0, 10, QStringLiteral("select 登记号,登记人"));
        QTest::newRow(qPrintable(QStringLiteral("view %1").arg(view))) << in << widened;
    }
    // The view is still the last one of the loop; only the sort column is changed. A column that
    // is not on offer must yield no query at all rather than one carrying this text.
    in.sortColumn = QStringLiteral("登记号; delete from 收文登记表");
    QTest::newRow("a column not offered: empty") << in << QString();
}

void PrintedSheetsTest::listReportQuery()
{
    QFETCH(ListRequest, list);
    QFETCH(QString, reportQuery);
    // The leading colons are needed: inside the class, the test method of the same name hides the
    // function under test.
    QCOMPARE(::listReportQuery(list), reportQuery);
}

// Prints the same list twice, once by the toolbar command through its callback and once directly,
// and expects the same query both times.
void PrintedSheetsTest::listReportPrintsTheList()
{
    ListQueries::Inputs in;
    in.view = ListQueries::AllDocuments;
    in.sortColumn = QStringLiteral("登记号");
    in.direction = QStringLiteral("ASC");
    Workflow::runToolbarCommand(Workflow::ToolbarCommand::PrintList,
                                {0, {}, {}, nullptr, PrintCirculationSheet, [&in] { PrintListReport(in); }});
    PrintListReport(in);
    QCOMPARE(services_->previews.size(), 2);
    QCOMPARE(services_->previews[0].query, ::listReportQuery(in));
    QCOMPARE(services_->previews[1].query, services_->previews[0].query);
    // One detail row for each document of the fixture's register.
    QCOMPARE(services_->previews[0].detailRows, 12);
    const QString text = pdfText(services_->previews[0].pdf);
    // The captions must stand side by side in this order; the amount of space between them is left
    // to the layout.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("登记号\\s+登记人\\s+来文时间"))));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("第1页\\s*共1页"))));
    // A text with apostrophes comes through to the page unchanged.
    QVERIFY(text.contains(QStringLiteral("O'Brien's note")));
}

QTEST_MAIN(PrintedSheetsTest)
#include "tst_printed_sheets.moc"
