// The words of scans, read through the reader child: pages the test draws itself
// (Chinese and English at 300 dpi, turned and speckled), files that lie about their
// kind, damaged and oversized files, and the tidying of what recognition gives.
#include "register/scan_text/scan_text.h"
#include "tests/register_scans/drawn_page.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using ScanText::Outcome;

// Apart from the tidying test, each test writes a file into the shared temporary folder, passes
// its path to ScanText::read and checks the result: the outcome, the text, and how many pages went
// through recognition.
class TestScanText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tidiedRemovesBlanksBetweenChineseOnly_data();
    void tidiedRemovesBlanksBetweenChineseOnly();
    void drawnPagesAreRead_data();
    void drawnPagesAreRead();
    void textLayerIsTakenAsItIs();
    void kindIsToldByContent();
    void badFilesAreMarkedAndNothingHangs_data();
    void badFilesAreMarkedAndNothingHangs();
    void longPdfIsCutAtTheRecognitionBudget();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Removed with its contents when the test object goes.
    QTemporaryDir dir_;
};

// A failure here makes QtTest skip the remaining tests, which could not write their files without
// the folder.
void TestScanText::initTestCase() { QVERIFY(dir_.isValid()); }

void TestScanText::tidiedRemovesBlanksBetweenChineseOnly_data()
{
    QTest::addColumn<QString>("recognised");
    QTest::addColumn<QString>("tidy");
    QTest::newRow("spaces between characters") << QStringLiteral("关 于 做 好") << QStringLiteral("关于做好");
    QTest::newRow("line break inside a phrase") << QStringLiteral("安全\n生产") << QStringLiteral("安全生产");
    // A blank goes as soon as one of its neighbours is Chinese, so ABC ends up joined on both
    // sides.
    QTest::newRow("Chinese beside Latin") << QStringLiteral("二〇二七 年 ABC 通知") << QStringLiteral("二〇二七年ABC通知");
    // Full-width punctuation counts as Chinese here.
    QTest::newRow("full-width punctuation") << QStringLiteral("部门 ： 现将") << QStringLiteral("部门：现将");
    QTest::newRow("English words keep one space")
        << QStringLiteral("the   city\t archives") << QStringLiteral("the city archives");
    // Between Latin words a run of blanks shrinks to one character: a line break if the run holds
    // one, otherwise a space as in the row above.
    QTest::newRow("English lines keep a break") << QStringLiteral("before\n\n15 January") << QStringLiteral("before\n15 January");
    QTest::newRow("blanks at the ends go") << QStringLiteral("  \n notice \n\f") << QStringLiteral("notice");
    QTest::newRow("nothing") << QString() << QString();
}

void TestScanText::tidiedRemovesBlanksBetweenChineseOnly()
{
    QFETCH(QString, recognised);
    QFETCH(QString, tidy);
    QCOMPARE(ScanText::tidied(recognised), tidy);
}

void TestScanText::drawnPagesAreRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("speckled");
    QTest::addColumn<double>("leastAccuracy");
    // The least accuracies stand a little below what was measured, so that a
    // recogniser that reads worse fails.
    QTest::newRow("clean PNG") << QStringLiteral("clean.png") << 0.0 << 0.0 << 0.95;
    QTest::newRow("clean JPEG") << QStringLiteral("clean.jpg") << 0.0 << 0.0 << 0.95;
    QTest::newRow("clean PDF of a picture") << QStringLiteral("clean.pdf") << 0.0 << 0.0 << 0.95;
    QTest::newRow("turned and speckled PNG") << QStringLiteral("worn.png") << 1.5 << 0.002 << 0.90;
    QTest::newRow("turned and speckled PDF") << QStringLiteral("worn.pdf") << -1.2 << 0.002 << 0.90;
}

void TestScanText::drawnPagesAreRead()
{
    QFETCH(QString, file);
    QFETCH(double, turn);
    QFETCH(double, speckled);
    QFETCH(double, leastAccuracy);
    const QImage page = DrawnPage::draw(turn, speckled);
    const QString at = path(file);
    // The file's ending picks the writer, and for pictures the format too.
    QVERIFY(file.endsWith(QLatin1String(".pdf")) ? DrawnPage::writePicturePdf(page, at)
                                                 : DrawnPage::writePicture(page, at, file.endsWith(".png") ? "PNG" : "JPG"));
    const ScanText::Result r = ScanText::read(at);
    QCOMPARE(r.outcome, Outcome::Read);
    QCOMPARE(r.pages, 1);
    // The picture PDF must count a recognised page as well, since it has no text layer to take
    // words from.
    QCOMPARE(r.recognisedPages, 1);
    // The expected text has 195 characters, so 0.95 allows 9 wrong ones (1 − 9/195 ≈ 0.954) and
    // 0.90 allows 19.
    const double accuracy = DrawnPage::characterAccuracy(DrawnPage::expectedText(), r.text);
    qInfo("%s: character accuracy %.4f", qPrintable(file), accuracy);
    QVERIFY2(accuracy >= leastAccuracy, qPrintable(r.text));
    // The allowed errors could all fall in one phrase and still pass the accuracy check, so a
    // phrase that a user might search for must also come through whole.
    QVERIFY2(r.text.contains(QStringLiteral("安全生产工作")), qPrintable(r.text));
}

void TestScanText::textLayerIsTakenAsItIs()
{
    const QString at = path(QStringLiteral("layer.pdf"));
    QVERIFY(DrawnPage::writeTextPdf(at));
    const ScanText::Result r = ScanText::read(at);
    QCOMPARE(r.outcome, Outcome::Read);
    // Zero recognised pages shows that the words came from the text layer and not from
    // recognition.
    QCOMPARE(r.recognisedPages, 0);
    // Nothing less than a perfect match passes: a single wrong character of the 195 would give
    // about 0.995.
    QCOMPARE(DrawnPage::characterAccuracy(DrawnPage::expectedText(), r.text), 1.0);
}

// A PDF named .png and a PNG named .pdf are read for what they are.
void TestScanText::kindIsToldByContent()
{
    const QImage page = DrawnPage::draw(0, 0);
    const QString pdfNamedPng = path(QStringLiteral("really-a-pdf.png"));
    const QString pngNamedPdf = path(QStringLiteral("really-a-png.pdf"));
    QVERIFY(DrawnPage::writeTextPdf(pdfNamedPng));
    QVERIFY(DrawnPage::writePicture(page, pngNamedPdf, "PNG"));
    // The two files take different ways to the same phrase: the PDF carries it as text, the PNG
    // only as pixels. The path in the failure message tells which one failed.
    for (const QString &at : {pdfNamedPng, pngNamedPdf}) {
        const ScanText::Result r = ScanText::read(at);
        QCOMPARE(r.outcome, Outcome::Read);
        QVERIFY2(r.text.contains(QStringLiteral("隐患排查")), qPrintable(at));
    }
}

// Unreadable stands for content that cannot be made sense of, TooLarge for a file or picture
// beyond what the reader takes on. The two are kept apart so that a size refusal is not mistaken
// for damage.
void TestScanText::badFilesAreMarkedAndNothingHangs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("size"); // grown to this many bytes (sparse) when larger than the content
    QTest::addColumn<Outcome>("outcome");
    const QByteArray pngSignature("\x89PNG\r\n\x1a\n");
    QTest::newRow("empty") << QByteArray() << qint64(0) << Outcome::Unreadable;
    QTest::newRow("plain text named .pdf") << QByteArray("这不是扫描件") << qint64(0) << Outcome::Unreadable;
    QTest::newRow("PDF header, nothing after") << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<") << qint64(0)
                                               << Outcome::Unreadable;
    QTest::newRow("PNG signature, garbage after") << pngSignature + QByteArray(4000, '\x7f') << qint64(0)
                                                  << Outcome::Unreadable;
    // A PNG header that claims a picture of 100,000 × 100,000 pixels.
    QTest::newRow("PNG claiming a giant picture")
        << pngSignature + QByteArray::fromHex("0000000d49484452000186a0000186a00802000000") + QByteArray(64, '\0')
        << qint64(0) << Outcome::TooLarge;
    // Nine bytes are written and the rest is added by resizing, so the test need not write 300 MB
    // of data.
    QTest::newRow("file of 300 MB") << QByteArray("%PDF-1.4\n") << qint64(300) * 1024 * 1024 << Outcome::TooLarge;
}

void TestScanText::badFilesAreMarkedAndNothingHangs()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, size);
    QFETCH(Outcome, outcome);
    // Every row reuses this name, and Truncate clears what the row before left. The .pdf ending
    // also puts the PNG rows under a false name.
    const QString at = path(QStringLiteral("bad.pdf"));
    QFile f(at);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
    if (size > content.size())
        QVERIFY(f.resize(size));
    // Closing flushes the content to disk before the reader opens the file by its path.
    f.close();
    const ScanText::Result r = ScanText::read(at);
    QCOMPARE(r.outcome, outcome);
    // A file that fails must not hand over partial text.
    QVERIFY(r.text.isEmpty());
}

// 500 pages without a text layer: the first pages are recognised, the rest left, and
// the file still counts as read.
void TestScanText::longPdfIsCutAtTheRecognitionBudget()
{
    const QString at = path(QStringLiteral("long.pdf"));
    // Small blank pages keep 500 of them cheap to write and recognise. They hold no words, so the
    // test checks page counts and leaves the text alone.
    QImage small(200, 280, QImage::Format_RGB32);
    small.fill(Qt::white);
    QVERIFY(DrawnPage::writePicturePdf(small, at, 500));
    const ScanText::Result r = ScanText::read(at);
    QCOMPARE(r.outcome, Outcome::Read);
    // `cut` is what tells this result from a complete reading, as the outcome is Read in both
    // cases.
    QVERIFY(r.cut);
    QCOMPARE(r.recognisedPages, ScanText::kMostRecognisedPages);
}

QTEST_MAIN(TestScanText)
#include "tst_scan_text.moc"
