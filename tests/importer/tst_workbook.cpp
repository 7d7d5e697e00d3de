// Reading worksheet 1 of workbooks written by other programs, and refusing what is no
// readable workbook.
#include "importer/cell_text.h"
#include "importer/workbook.h"
#include "tests/support/test_support.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

using namespace Spreadsheet;

namespace {

// FIXTURES has to be a string literal supplied by the build: it is joined to "/" at compile time,
// inside QStringLiteral.
QString fixture(const char *name) { return QStringLiteral(FIXTURES "/") + QString::fromUtf8(name); }

// row -> column -> text
using Sheet = QMap<int, QMap<int, QString>>;

// Collects the cells of rows `from` to `to` by row and column. The default upper bound,
// 1073741824, lies far beyond the last possible row, 1048576, so leaving it out reads the whole
// sheet. A row gets an entry only once a cell is stored for it, so keys() lists just the rows that
// delivered cells.
Sheet readAll(Workbook &book, int from = 1, int to = 1 << 30)
{
    Sheet sheet;
    book.readRows(from, to, [&sheet](int row, const Row &cells) {
        for (const Cell &c : cells)
            sheet[row][c.column] = c.text;
        // Returning false would end the reading after this row, as readingStopsWhenAsked shows.
        return true;
    });
    return sheet;
}

// A copy of inline.xlsx in `dir` whose part `name` holds `content`.
QString withPart(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("crafted.xlsx"));
    // QFile::copy refuses to overwrite, so the file left by an earlier call in the same folder has
    // to go first.
    QFile::remove(path);
    QFile::copy(fixture("inline.xlsx"), path);
    // The copy takes over the fixture's permissions. Without write permission libzip could not
    // replace the part when the fixtures are read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    static QByteArray part; // libzip reads the buffer when the archive is closed
    part = content;
    zip_t *archive = zip_open(path.toUtf8().constData(), 0, nullptr);
    if (!archive)
        return {};
    // The last argument, 0, leaves the buffer with `part`: libzip must not free memory that a
    // QByteArray owns.
    zip_source_t *source = zip_source_buffer(archive, part.constData(), zip_uint64_t(part.size()), 0);
    // The part is only looked up, never added: a name that inline.xlsx does not contain gives -1
    // and, in the end, an empty path.
    const zip_int64_t index = zip_name_locate(archive, name, 0);
    // The order of the tests matters: a null source or a negative index must not reach
    // zip_file_replace, where -1 cast to unsigned would become a huge index.
    const bool replaced = source && index >= 0 && zip_file_replace(archive, zip_uint64_t(index), source, 0) == 0;
    // zip_close stands first so that it runs even when the replacement failed. The changed archive
    // is written only here, so its result decides whether the path can be used.
    if (zip_close(archive) != 0 || !replaced)
        return {};
    return path;
}

// A copy of inline.xlsx in `dir` whose worksheet holds `rows` as its sheet data.
QString withSheetData(const QTemporaryDir &dir, const QByteArray &rows)
{
    // `rows` goes in unescaped and has to be well-formed once it is enclosed, or a Damaged result
    // would say nothing about the cell references. The part has no dimension element, so within it
    // only the cells can tell the used range.
    return withPart(dir, "xl/worksheets/sheet1.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                        rows + "</sheetData></worksheet>");
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data
// fills the table for the slot of the same name without that ending, which then runs once per
// table row. The class has no fields: each test opens its own workbooks, so none depends on
// another having run.
class WorkbookTest : public QObject {
    Q_OBJECT
private slots:
    void documentSheet_data();
    void documentSheet();
    void typesAndFormats();
    void dateSystem1904();
    void inlineStrings();
    void wideSheet_data();
    void wideSheet();
    void readingStopsWhenAsked();
    void badInput_data();
    void badInput();
    void referencesOutsideTheSheet_data();
    void referencesOutsideTheSheet();
    void relationshipTargets_data();
    void relationshipTargets();
    void xlsReaderThatCrashes();
    void emptyFirstSheet();
    void partLimits();
    void numberAndDateTexts();
};

// The same sheet written by openpyxl, by LibreOffice as .xls and by LibreOffice as .xlsx.
void WorkbookTest::documentSheet_data()
{
    // QFETCH finds a column by this name and type, so both must agree with the test that reads it.
    QTest::addColumn<QString>("file");
    // freexl passes over yes/no and error cells of .xls files: they read as empty.
    QTest::addColumn<bool>("yesNoAndErrors");
    QTest::newRow("openpyxl xlsx") << fixture("documents.xlsx") << true;
    QTest::newRow("LibreOffice xls") << fixture("documents.xls") << false;
    QTest::newRow("LibreOffice xlsx") << fixture("documents_lo.xlsx") << true;
}

void WorkbookTest::documentSheet()
{
    QFETCH(QString, file);
    QFETCH(bool, yesNoAndErrors);
    Opened opened = open(file);
    QCOMPARE(opened.problem, Problem::None);
    // Rows and columns count from 1 and the bounds are inclusive: 3 to 6 and 2 to 13 is the block
    // B3:M6.
    const UsedRange r = opened.workbook->usedRange();
    QCOMPARE(r.firstRow, 3);
    QCOMPARE(r.lastRow, 6);
    QCOMPARE(r.firstColumn, 2);
    QCOMPARE(r.lastColumn, 13);
    const Sheet s = readAll(*opened.workbook);
    QCOMPARE(s.keys(), QList<int>({3, 4, 5, 6}));
    // values() follows the column order, 2 to 13. The leading space of one heading and the heading
    // that occurs twice must both come through: the reader neither trims nor merges.
    QCOMPARE(s[3].values(), QStringList({"登记号", "来文标题", "来文单位", "来文份数", "来文时间", "发文时间",
                                         " 来文摘要", "来文字号", "来文字号", "秘级", "附件说明", "存档编号"}));
    // `s` is const, so looking up a missing cell gives an empty text and inserts nothing.
    QCOMPARE(s[4][2], QStringLiteral("202600001"));
    // The ordinary space and the full-width one both stay as they are.
    QCOMPARE(s[4][3], QStringLiteral("关于 开展　工作的通知"));
    QCOMPARE(s[4][5], QStringLiteral("3"));
    QCOMPARE(s[4][6], QStringLiteral("2024年3月5日"));
    // Hours and minutes carry no leading zero, and seconds that are zero are left out.
    QCOMPARE(s[4][7], QStringLiteral("2024年3月7日9时5分"));
    QCOMPARE(s[4][12], QStringLiteral("3.25"));
    if (yesNoAndErrors) {
        QCOMPARE(s[4][11], QStringLiteral("真"));
        QCOMPARE(s[5][11], QStringLiteral("假"));
        QCOMPARE(s[4][13], QStringLiteral("#N/A"));
    } else {
        // The cells must be absent altogether, not present with an empty text.
        QVERIFY(!s[4].contains(11) && !s[4].contains(13) && !s[5].contains(11));
    }
    QVERIFY(!s[5].contains(4)); // empty cells give nothing
    QVERIFY(!s[5].contains(5));
    QCOMPARE(s[5][12], QStringLiteral("0.1"));
    QCOMPARE(s[5][13], QStringLiteral("1899年12月30日14时30分")); // a time of day alone
    QCOMPARE(s[6][3], QStringLiteral(" 第 三 份 "));
    QCOMPARE(s[6][6], QStringLiteral("2025年1月1日"));
    QCOMPARE(s[6][12], QStringLiteral("1234567.5"));
    // A cell holding only spaces is not an empty cell: it is delivered with its two spaces.
    QCOMPARE(s[6][13], QStringLiteral("  "));
}

// Row 2 holds one kind of cell per column, so a failing line points at the kind that is read
// wrongly.
void WorkbookTest::typesAndFormats()
{
    Opened opened = open(fixture("types.xlsx"));
    QCOMPARE(opened.problem, Problem::None);
    const Sheet s = readAll(*opened.workbook);
    QCOMPARE(opened.workbook->usedRange().lastRow, 3);
    QCOMPARE(opened.workbook->usedRange().lastColumn, 14);
    const QMap<int, QString> row = s[2];
    QCOMPARE(row[1], QStringLiteral("甲"));                  // shared string
    QCOMPARE(row[2], QStringLiteral("42"));                  // 42, not 42.0
    QCOMPARE(row[3], QStringLiteral("3.14159"));
    QCOMPARE(row[4], QStringLiteral("2024年3月5日"));         // built-in format 14
    QCOMPARE(row[5], QStringLiteral("2024年3月7日9时5分3秒")); // custom yyyy/m/d h:mm:ss
    QCOMPARE(row[6], QStringLiteral("1899年12月30日14时30分")); // h:mm
    QCOMPARE(row[7], QStringLiteral("真"));
    QCOMPARE(row[8], QStringLiteral("红色黑色"));             // rich string, runs joined
    QCOMPARE(row[9], QStringLiteral("合并值"));               // merged: the first cell holds it
    QCOMPARE(row[10], QStringLiteral("84"));                 // a formula's stored result
    QCOMPARE(row[11], QStringLiteral("2023年10月1日"));       // quoted 年月日 in the format
    // The d in Red stands inside brackets and must not turn 45000 into a day.
    QCOMPARE(row[12], QStringLiteral("45000"));              // [Red]0.00 is no date
    QCOMPARE(row[13], QStringLiteral("45000"));
    QCOMPARE(row[14], QStringLiteral("12345678901234"));
    QVERIFY(!s[3].contains(9));                              // the rest of the merged range is empty
    QCOMPARE(s[3][7], QStringLiteral("假"));
    QCOMPARE(s[1][1], QStringLiteral("文本")); // the first sheet, not the second
}

// The same day has a serial 1462 lower in the 1904 system: 43894 instead of 45356. The test passes
// no flag, so the reader must learn the system from the workbook itself.
void WorkbookTest::dateSystem1904()
{
    Opened opened = open(fixture("dates1904.xlsx"));
    QCOMPARE(opened.problem, Problem::None);
    QCOMPARE(readAll(*opened.workbook)[2][1], QStringLiteral("2024年3月5日"));
}

// This fixture is also the base of every archive built by withPart, so it must keep the parts
// replaced there: xl/worksheets/sheet1.xml and _rels/.rels.
void WorkbookTest::inlineStrings()
{
    Opened opened = open(fixture("inline.xlsx"));
    QCOMPARE(opened.problem, Problem::None);
    const Sheet s = readAll(*opened.workbook);
    QCOMPARE(s[1][1], QStringLiteral("单位名称"));
    QCOMPARE(s[2][1], QStringLiteral("内联单位甲"));
    QCOMPARE(s[3][1], QStringLiteral("内联单位乙")); // rich inline string
    QCOMPARE(s[3][2], QStringLiteral("7"));
}

void WorkbookTest::wideSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << fixture("wide.xlsx");
    QTest::newRow("xls") << fixture("wide.xls");
}

// Column 70 is BR (2 * 26 + 18) and column 61 is BI (2 * 26 + 9), so cells beyond Z and AZ must
// land in the right column.
void WorkbookTest::wideSheet()
{
    QFETCH(QString, file);
    Opened opened = open(file);
    QCOMPARE(opened.problem, Problem::None);
    QCOMPARE(opened.workbook->usedRange().lastColumn, 70);
    const Sheet s = readAll(*opened.workbook);
    QCOMPARE(s[1][61], QStringLiteral("来文单位"));
    QCOMPARE(s[1][70], QStringLiteral("来文标题"));
    QCOMPARE(s[3][70], QStringLiteral("第七十列3"));
}

void WorkbookTest::readingStopsWhenAsked()
{
    Opened opened = open(fixture("documents.xlsx"));
    QList<int> rows;
    // The callback accepts row 4 and declines row 5, so row 5 is still delivered but row 6 is not.
    // Stopping on request is no failure: readRows returns true all the same.
    QVERIFY(opened.workbook->readRows(4, 6, [&rows](int row, const Row &) {
        rows << row;
        return row < 5;
    }));
    QCOMPARE(rows, QList<int>({4, 5}));
}

void WorkbookTest::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Problem>("problem");
    QTest::newRow("missing file") << fixture("no_such_file.xlsx") << Problem::Missing;
    QTest::newRow("folder") << QStringLiteral(FIXTURES) << Problem::NotWorkbook;
    QTest::newRow("renamed text") << fixture("renamed_text.xls") << Problem::NotWorkbook;
    QTest::newRow("archive without workbook") << fixture("not_a_workbook.xlsx") << Problem::NotWorkbook;
    QTest::newRow("script, not a workbook") << fixture("make_fixtures.py") << Problem::NotWorkbook;
    QTest::newRow("truncated archive") << fixture("truncated.xlsx") << Problem::Damaged;
    QTest::newRow("corrupt sheet data") << fixture("corrupt.xlsx") << Problem::Damaged;
    QTest::newRow("password-protected xls") << fixture("protected.xls") << Problem::Protected;
    QTest::newRow("inflates a thousandfold") << fixture("bomb.xlsx") << Problem::TooLarge;
    // The size given in the header is not enough to go by here: the limit must also hold for the
    // bytes that really come out.
    QTest::newRow("inflates beyond its header") << fixture("bomb_lying.xlsx") << Problem::TooLarge;
}

// Each refusal must come from open() itself, leave no workbook behind and have a message to show.
void WorkbookTest::badInput()
{
    QFETCH(QString, file);
    QFETCH(Problem, problem);
    const Opened opened = open(file);
    QCOMPARE(opened.problem, problem);
    QVERIFY(!opened.workbook);
    QVERIFY(!messageFor(problem).isEmpty());
}

void WorkbookTest::referencesOutsideTheSheet_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");
    // Leaves row 1 open so that each case can add to it and close it. As A1 is valid, these cases
    // also show that one bad reference refuses the whole workbook instead of dropping a cell.
    const QByteArray a1 = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c>)";
    // The sheet ends at row 1048576 and column XFD: 24 * 676 + 6 * 26 + 4 = 16384.
    QTest::newRow("last cell of the sheet") << QByteArray(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)") << false << 1048576 << 16384;
    QTest::newRow("column past XFD") << a1 + R"(<c r="XFE1"><v>1</v></c></row>)" << true << 0 << 0;
    // Seven Z make column 8353082582, more than 32 bits hold. A wrapped value could look like a
    // valid column.
    QTest::newRow("column that overflows") << a1 + R"(<c r="ZZZZZZZ1"><v>1</v></c></row>)" << true << 0 << 0;
    QTest::newRow("row past 1048576") << a1 + R"(</row><row r="1048577"><c r="A1048577"><v>1</v></c></row>)" << true << 0 << 0;
    // Two billion still fits a 32-bit int and is caught only by comparing it with the last row;
    // the next case does not even fit.
    QTest::newRow("row two billion") << a1 + R"(</row><row r="2000000000"><c><v>1</v></c></row>)" << true << 0 << 0;
    QTest::newRow("row that overflows") << a1 + R"(</row><row r="99999999999999"><c><v>1</v></c></row>)" << true << 0 << 0;
    QTest::newRow("cell row past the sheet") << a1 + R"(<c r="B99999999999"><v>1</v></c></row>)" << true << 0 << 0;
    // Cells without references follow the one before: they too end at column XFD.
    QByteArray unnamed = R"(<row r="1"><c r="XFC1"><v>1</v></c><c><v>2</v></c>)";
    // XFC is column 16383, so the unnamed cell becomes 16384, the last one allowed. One more would
    // be 16385.
    QTest::newRow("unnamed cell at XFD") << unnamed + "</row>" << false << 1 << 16384;
    QTest::newRow("unnamed cell past XFD") << unnamed + "<c><v>3</v></c></row>" << true << 0 << 0;
}

void WorkbookTest::referencesOutsideTheSheet()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString path = withSheetData(dir, rows);
    // Makes sure that a workbook that could not be built is not taken for one that open() refused.
    QVERIFY(!path.isEmpty());
    const Opened opened = open(path);
    QCOMPARE(opened.problem, damaged ? Problem::Damaged : Problem::None);
    // The expected bounds mean something only for a readable sheet; the damaged cases just fill
    // these columns with 0.
    if (!damaged) {
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        QCOMPARE(opened.workbook->usedRange().lastRow, lastRow);
        QCOMPARE(opened.workbook->usedRange().lastColumn, lastColumn);
    }
}

// A relationship names its part relative to its own folder; one that climbs above the
// archive's root is no workbook's.
void WorkbookTest::relationshipTargets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<Problem>("problem");
    QTest::newRow("plain") << QByteArray("xl/workbook.xml") << Problem::None;
    // The dot drops out and the step up cancels the first xl, which leaves xl/workbook.xml.
    QTest::newRow("down and up again") << QByteArray("./xl/../xl/workbook.xml") << Problem::None;
    QTest::newRow("from the root") << QByteArray("/xl/workbook.xml") << Problem::None;
    QTest::newRow("above the root") << QByteArray("../a") << Problem::Damaged;
    QTest::newRow("above the root from the root") << QByteArray("/../xl/workbook.xml") << Problem::Damaged;
    // The depth goes 1, 0, -1: the path leaves the archive at the second step up, and going down
    // again afterwards does not make it valid.
    QTest::newRow("above the root on the way") << QByteArray("xl/../../xl/workbook.xml") << Problem::Damaged;
}

void WorkbookTest::relationshipTargets()
{
    QFETCH(QByteArray, target);
    QFETCH(Problem, problem);
    QTemporaryDir dir;
    const QString path = withPart(dir, "_rels/.rels",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships/officeDocument\" Target=\"" + target + "\"/></Relationships>");
    QVERIFY(!path.isEmpty());
    const Opened opened = open(path);
    QCOMPARE(opened.problem, problem);
    QCOMPARE(bool(opened.workbook), problem == Problem::None);
}

// An .xls is read by a child process: one that dies on the workbook leaves Tablift
// standing with the damaged-workbook message.
void WorkbookTest::xlsReaderThatCrashes()
{
    // Shows first that the fixture can be read, so the Damaged below comes from the crashing
    // reader and not from the file.
    QCOMPARE(open(fixture("documents.xls")).problem, Problem::None);
    CrashingReaders crashing;
    const Opened opened = open(fixture("documents.xls"));
    QCOMPARE(opened.problem, Problem::Damaged);
    QVERIFY(!opened.workbook);
}

void WorkbookTest::emptyFirstSheet()
{
    // The second sheet has data; only the first counts.
    Opened opened = open(fixture("empty.xlsx"));
    QCOMPARE(opened.problem, Problem::None);
    // A sheet without cells is no problem in itself: the workbook opens and its range is empty.
    QVERIFY(opened.workbook->usedRange().isEmpty());
}

void WorkbookTest::partLimits()
{
    Limits small;
    small.maxPartBytes = 200;
    QCOMPARE(open(fixture("documents.xlsx"), small).problem, Problem::TooLarge);
    Limits ratio;
    // Lowered so that even the small parts of this fixture have their ratio checked. maxPartBytes
    // keeps its default, under which the file opens, so the refusal comes from the ratio alone.
    ratio.ratioCheckedFrom = 10;
    ratio.maxRatio = 1;
    QCOMPARE(open(fixture("documents.xlsx"), ratio).problem, Problem::TooLarge);
    // With the default limits the same file opens, so the two refusals above are due to the limits
    // set there.
    QCOMPARE(open(fixture("documents.xlsx")).problem, Problem::None);
}

void WorkbookTest::numberAndDateTexts()
{
    // Negative zero must lose its sign, and 0.1 + 0.2, in binary 0.30000000000000004, becomes 0.3
    // when rounded to 15 digits. Whole numbers of up to 15 digits stay plain; the one with 18
    // digits turns to an exponent.
    const struct {
        double value;
        const char *text;
    } numbers[] = {{12, "12"}, {12.5, "12.5"}, {0.1, "0.1"}, {-3, "-3"}, {-0.0, "0"}, {1e20, "1e+20"}, {123456789012, "123456789012"},
                   // 15 significant digits, as the spreadsheet shows them
                   {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {123456789012345678.0, "1.23456789012346e+17"},
                   {999999999999999.0, "999999999999999"}};
    for (const auto &n : numbers)
        QCOMPARE(CellText::number(n.value), QString::fromLatin1(n.text));
    // Spreadsheets count a 29 February 1900 that never existed as serial 60. Hence 59 is 28
    // February and 61 is 1 March, while day 0 reads as 30 December 1899. The fraction is the time:
    // 0.378506944 * 86400 is 32703 seconds, or 9:05:03. The last value lies about a millisecond
    // before midnight and must round up into the next day, not show a 24th hour.
    const struct {
        double serial;
        bool system1904;
        const char *text;
    } dates[] = {{1, false, "1900年1月1日"},       {59, false, "1900年2月28日"},  {61, false, "1900年3月1日"},
                 {45356, false, "2024年3月5日"},    {45358.378506944, false, "2024年3月7日9时5分3秒"},
                 {0.5, false, "1899年12月30日12时"}, {43894, true, "2024年3月5日"}, {45356.99999999, false, "2024年3月6日"}};
    for (const auto &d : dates)
        QCOMPARE(CellText::serialDate(d.serial, d.system1904), QString::fromUtf8(d.text));
    // A negative serial is no date and gives an empty text.
    QVERIFY(CellText::serialDate(-1, false).isEmpty());
    // Letters count as date codes only outside quotes and colour brackets: "d" in quotes and [Red]
    // make no date, while [h]:mm does. The E of an exponent does not count either.
    const struct {
        int id;
        const char *code;
        bool date;
    } formats[] = {{14, "", true},          {22, "", true},           {2, "", false},
                   {0, "General", false},   {164, "yyyy-mm-dd", true}, {165, "[Red]0.00", false},
                   {166, "0.00E+00", false}, {167, "\"d\"0", false},    {168, "[h]:mm", true},
                   {169, "[$-804]yyyy\"年\"m\"月\"", true}, {170, "#,##0;[Red]-#,##0", false}};
    // These cases have no row names, so the format code is printed to tell which one failed.
    for (const auto &f : formats)
        QVERIFY2(CellText::isDateFormat(f.id, QString::fromUtf8(f.code)) == f.date, f.code);
}

// Needs no window system: the main function sets up a QCoreApplication. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(WorkbookTest)
#include "tst_workbook.moc"
