// The preview of a list longer than one page: it opens on the first page before the
// rest is laid out, counts the pages while it is open, pages through them, and saves
// them as PDF with the title row and the page number on every page.
#include "lists/list_queries.h"
#include "lists/text_rows.h"
#include "output/print_list_report.h"
#include "output/report/report_engine.h"
#include "output/report/report_font.h"
#include "output/report/report_preview.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "session/session.h"
#include "tests/output_print/print_fixture.h"
#include "tests/support/register_fixture.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kDocuments = 260; // the fixture's 12 and these
}

class ReportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensOnTheFirstPageAndCountsTheRest();
    void savedPdfHasEveryRowOnceAndATitleRowOnEachPage();
    void reportFontFoundUnderEitherName();
    void rowsWorkedOutInMemoryFillTheTemplatesColumns();

private:
    std::shared_ptr<ReportEngine> listEngine();

    QTemporaryDir pdfs_;
    PrintFolder *folder_ = nullptr;
    PrintingServices *services_ = nullptr;
    ListRequest list_; // the list the report prints
};

// The report font is one font with an English and a Chinese name; a Chinese desktop
// lists it by the Chinese one only. Either name finds it, on any desktop, and a font
// the machine lacks is not taken for it.
void ReportPreviewTest::reportFontFoundUnderEitherName()
{
    QVERIFY(Report::fontInstalled(QStringLiteral("WenQuanYi Micro Hei")));
    QVERIFY(Report::fontInstalled(QStringLiteral("文泉驿微米黑")));
    QVERIFY(Report::fontInstalled(QStringLiteral("wenquanyi micro hei")));
    QVERIFY(!Report::fontInstalled(QStringLiteral("Velmora No Such Font")));
    QVERIFY(!Report::fontInstalled(QString()));
    ReportEngine engine;
    QVERIFY(engine.loadTemplate(folder_->templatePath(QStringLiteral("cyd.grf"))));
    for (const QString &problem : engine.problems())
        QVERIFY2(!problem.contains(QStringLiteral("报表字体")), qPrintable(problem));
}

void ReportPreviewTest::initTestCase()
{
    pdfs_.setAutoRemove(qEnvironmentVariableIsEmpty("VELMORA_KEEP_PDFS"));
    folder_ = new PrintFolder;
    services_ = new PrintingServices(pdfs_.path());
    Connection db;
    RecordStore::connect(db);
    db.begin();
    for (int i = 1; i <= kDocuments; ++i)
        addDocument(db, {QStringLiteral("2025%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("新登记"),
                         QStringLiteral("2025-06-01"), QStringLiteral("单位%1").arg(i), QStringLiteral("字%1号").arg(i),
                         // every seventh title needs two lines in its cell
                         i % 7 ? QStringLiteral("标题%1").arg(i)
                               : QStringLiteral("关于做好第%1批次年度重点工作任务分解落实情况专项督查的通知").arg(i)});
    db.commit();
    ListQueries::Inputs in;
    in.view = ListQueries::AllDocuments;
    in.sortColumn = QStringLiteral("登记号");
    in.direction = QStringLiteral("ASC");
    list_ = in;
}

void ReportPreviewTest::cleanupTestCase()
{
    resetSession();
    delete services_;
    delete folder_;
}

// The list report's engine as PrintListReport fills it, not yet laid out.
std::shared_ptr<ReportEngine> ReportPreviewTest::listEngine()
{
    auto engine = std::make_shared<ReportEngine>();
    engine->loadTemplate(folder_->templatePath(QStringLiteral("wjxx.grf")));
    setListReportDetail(*engine, list_);
    return engine;
}

void ReportPreviewTest::opensOnTheFirstPageAndCountsTheRest()
{
    const auto engine = listEngine();
    ReportPreview preview(*engine, QStringLiteral("文件列表"));
    // Shown at once, with only what the first page needs laid out.
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(!engine->document().complete());
    QVERIFY(engine->document().knownPages() <= 2);
    QVERIFY(preview.pageLabelText().startsWith(QStringLiteral("第 1 页 / 共 ")));
    QVERIFY(preview.pageLabelText().endsWith(QStringLiteral("+ 页")));
    QVERIFY(!preview.pageImage().isNull());
    QTRY_VERIFY(engine->document().complete()); // counted while the window is open
    const int pages = engine->document().knownPages();
    QVERIFY(pages >= 10);
    QCOMPARE(preview.pageLabelText(), QStringLiteral("第 1 页 / 共 %1 页").arg(pages));
    preview.showPage(pages + 5); // past the end: the last page
    QCOMPARE(preview.currentPage(), pages - 1);
    preview.showPage(-3);
    QCOMPARE(preview.currentPage(), 0);
    // The toolbar pages through the sheets too.
    preview.findChild<QAction *>(QStringLiteral("下一页"))->trigger();
    QCOMPARE(preview.currentPage(), 1);
    preview.findChild<QAction *>(QStringLiteral("末页"))->trigger();
    QCOMPARE(preview.currentPage(), pages - 1);
}

void ReportPreviewTest::savedPdfHasEveryRowOnceAndATitleRowOnEachPage()
{
    const auto engine = listEngine();
    ReportPreview preview(*engine, QStringLiteral("文件列表"));
    services_->saveFileAnswer = pdfs_.path() + QStringLiteral("/list.pdf");
    preview.findChild<QAction *>(QStringLiteral("导出PDF"))->trigger();
    QVERIFY(QFile::exists(services_->saveFileAnswer));
    const int pages = pdfPageCount(services_->saveFileAnswer);
    QCOMPARE(pages, engine->document().knownPages());
    const QString text = pdfText(services_->saveFileAnswer);
    const QStringList sheets = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(sheets.size(), pages);
    for (int p = 0; p < pages; ++p) {
        QVERIFY2(sheets[p].contains(QRegularExpression(QStringLiteral("登记号\\s+登记人"))), qPrintable(QString::number(p)));
        QVERIFY(sheets[p].contains(QRegularExpression(QStringLiteral("第%1页\\s*共%2页").arg(p + 1).arg(pages))));
    }
    for (int i = 1; i <= kDocuments; ++i) {
        const QString number = QStringLiteral("2025%1").arg(i, 5, 10, QLatin1Char('0'));
        QCOMPARE(text.count(number), 1);
    }
    QCOMPARE(services_->messages.size(), 0);
}

// A sheet's detail rows need not come from a query: rows the program worked out are
// printed under the template's columns, and a field the template does not name is
// left out.
void ReportPreviewTest::rowsWorkedOutInMemoryFillTheTemplatesColumns()
{
    ReportEngine engine;
    QVERIFY(engine.loadTemplate(folder_->templatePath(QStringLiteral("cymx.grf"))));
    engine.setDetailRows(heldRows({QStringLiteral("传阅序号"), QStringLiteral("阅文人员"), QStringLiteral("未列字段")},
                                  {{QStringLiteral("7"), QStringLiteral("甲读者"), QStringLiteral("不应打印")},
                                   {QStringLiteral("8"), QStringLiteral("乙读者"), QStringLiteral("不应打印")}}));
    QCOMPARE(engine.detailRowCount(), 2);
    const QString pdf = pdfs_.path() + QStringLiteral("/held.pdf");
    QVERIFY(engine.writePdf(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("7\\s+甲读者"))), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("8\\s+乙读者"))));
    QVERIFY(!text.contains(QStringLiteral("不应打印")));
}

QTEST_MAIN(ReportPreviewTest)
#include "tst_report_preview.moc"
