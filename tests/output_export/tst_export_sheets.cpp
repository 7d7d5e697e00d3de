// The two export routines, read back with programs we did not write: the layout of a
// grid export and of a table export, the kind and format of each cell, wide tables,
// and texts a cell cannot hold as they are.
#include "lists/text_rows.h"
#include "output/export.h"
#include "output/export_progress.h"
#include "output/xlsx_sheet.h"
#include "platform/grid.h"
#include "readback.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/row_stream.h"
#include "tests/support/register_fixture.h"
#include "tests/support/test_support.h"

#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using Readback::Cell;

namespace {

const QString kTick = QStringLiteral("选择");

// Writes a grid or a table to `path`; the number of cells cut, -1 when the file
// could not be written.
int writeGrid(const GridModel &m, const QString &path, int rowsPerSheet = XlsxSheet::kMaxRows)
{
    // The order is open, export, close. The cut count is returned only when close() succeeds, so a
    // test that compares with 0 catches a failed write and a shortened text alike.
    XlsxSheet sheet(rowsPerSheet);
    // Without bars there is nothing to show; progressBarsFollowColumnsAndRows() passes real ones.
    ExportProgress progress;
    if (!sheet.open(path))
        return -1;
    ExportGrid(*gridRows(m), sheet, progress);
    return sheet.close() ? sheet.cutCells() : -1;
}

int writeTable(Connection &db, const QString &query, const QString &path, int rowsPerSheet = XlsxSheet::kMaxRows)
{
    // The query runs twice: once through a recordset to learn the number of records, then through
    // the row stream that feeds the sheet. The recordset is closed before the stream opens.
    Recordset counted; // the row bar's size only
    counted.bind(&db);
    counted.open(query);
    const int count = counted.recordCount();
    counted.close();
    RowStream rows(&db);
    // The query is opened before the sheet, so one that fails returns -1 without a file having
    // been started.
    if (!rows.open(query))
        return -1;
    XlsxSheet sheet(rowsPerSheet);
    ExportProgress progress;
    if (!sheet.open(path))
        return -1;
    ExportRecordset(rows, count, sheet, progress);
    return sheet.close() ? sheet.cutCells() : -1;
}

void fill(GridModel &m, const QStringList &titles, const QList<QStringList> &rows, bool tick)
{
    // The titles and the row count have to be set before setRow() can fill the rows. With tick,
    // the model gets one more column after the titles.
    m.reset(titles, rows.size(), tick);
    for (int r = 0; r < rows.size(); ++r)
        m.setRow(r, QVector<QString>(rows[r].begin(), rows[r].end()));
}

void addRow(Connection &db, const QString &table, const QHash<QString, QVariant> &values)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from ") + table);
    rs.addNew();
    // Values are set by column name, so the random order of a QHash does not matter. A column
    // missing from values is never set, which is how the tests get fields without a value.
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
    // A failure here marks the running test as failed but returns only from this helper; the
    // calling test goes on.
    QVERIFY(rs.update());
}

} // namespace

// Each test writes a workbook through writeGrid(), writeTable() or the export routine itself, then
// reads it back in up to two ways: csvRows() for the text a reader sees, cells() for what CSV
// cannot tell, namely number or text, the format, and an empty cell against none at all. The rules
// for numbers and texts are also tested alone, without a file.
class ExportSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void gridLayout();
    void gridTextReadAsNumber_data();
    void gridTextReadAsNumber();
    void tableLayoutAndKinds();
    void tableOrderFollowsCodePage936();
    void booleansNumbersAndOtherKinds();
    void wideTables_data();
    void wideTables();
    void cellTextRules_data();
    void cellTextRules();
    void overlongAndControlCharacters();
    void libreOfficeReadsTheSameCells();
    void rowsPastAWorksheetGoOnOnTheNext();
    void progressBarsFollowColumnsAndRows();

private:
    QString path(const QString &name) const { return dir_->path() + u'/' + name; }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before every test function and data row. Replacing the pointer removes the previous
// directory with its workbooks, so file names can be reused.
void ExportSheetsTest::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void ExportSheetsTest::gridLayout()
{
    GridModel m;
    const QStringList titles{QStringLiteral("序号"), QStringLiteral("登记号"), QStringLiteral("来文时间"),
                             QStringLiteral("来文单位"), QStringLiteral("来文标题"), QStringLiteral("份数")};
    // The second row has an empty date and a title with an apostrophe, quotes and a comma, which
    // must survive both the workbook and the CSV made from it.
    fill(m, titles,
         {{"1", "202600001", QStringLiteral("2026年1月5日"), QStringLiteral("北京市财政局"), QStringLiteral("关于预算编制的通知"), "2"},
          {"2", "202600009", "", QStringLiteral("济南市水利局"), QStringLiteral("O'Brien's \"note\", 1,2"), "1"}},
         true);
    m.setTicked(0, true); // a tick is not exported either
    QCOMPARE(writeGrid(m, path("grid.xlsx")), 0);

    const QList<QStringList> rows = Readback::csvRows(path("grid.xlsx"));
    // The empty row, the titles and two list rows.
    QCOMPARE(rows.size(), 4);
    QVERIFY2(rows[0].join(QString()).isEmpty(), "worksheet row 1 stays empty");
    // The seventh, empty field is the tick column: it takes up its place but has no title.
    QCOMPARE(rows[1], titles + QStringList{QString()});
    QCOMPARE(rows[2], (QStringList{"1", "202600001", QStringLiteral("2026年1月5日"), QStringLiteral("北京市财政局"),
                                   QStringLiteral("关于预算编制的通知"), "2", ""}));
    QCOMPARE(rows[3][4], QStringLiteral("O'Brien's \"note\", 1,2"));

    // CSV shows 202600001 the same way whether it is stored as a number or as text, so kinds and
    // formats are read from the cells.
    const QHash<QString, Cell> c = Readback::cells(path("grid.xlsx"));
    QCOMPARE(c.value("A2").kind, QStringLiteral("s"));
    QCOMPARE(c.value("B3").kind, QStringLiteral("n")); // digits typed into a general cell
    QCOMPARE(c.value("B3").value, QStringLiteral("202600001"));
    QCOMPARE(c.value("C3").kind, QStringLiteral("s"));
    // G is the seventh column, after six titles; rows 2 to 4 are the title row and both list rows.
    // "-" means a cell that is written without a value, which differs from an address missing in
    // the hash.
    for (const char *tickCell : {"G2", "G3", "G4"}) {
        QVERIFY2(c.contains(tickCell), tickCell); // the 选择 column keeps its place...
        QCOMPARE(c.value(tickCell).kind, QStringLiteral("-")); // ...without a value
    }
    QCOMPARE(c.value("C4").kind, QStringLiteral("-")); // the empty date
    for (auto it = c.begin(); it != c.end(); ++it)
        QVERIFY2(it->format == 0, qPrintable(it.key() + " is not in the general format"));
}

void ExportSheetsTest::gridTextReadAsNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    // For a text that is not a number the value column is only a filler; the test does not compare
    // it.
    QTest::newRow("registration number") << "202600001" << true << 202600001.0;
    QTest::newRow("leading zeros") << "0012" << true << 12.0;
    QTest::newRow("negative decimal") << "-1.5" << true << -1.5;
    QTest::newRow("plus sign") << "+7" << true << 7.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("signed exponent") << "2.5E-2" << true << 0.025;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("point last") << "1." << true << 1.0;
    // This row and the next two fix the limit at 15 significant digits, about what a double holds
    // exactly. Length alone does not count: 1 followed by 18 zeros has one significant digit and
    // passes, while 1234567890123456 has 16 and stays text.
    QTest::newRow("15 significant digits") << "123456789012345" << true << 123456789012345.0;
    QTest::newRow("trailing zeros are not significant") << "1000000000000000000" << true << 1e18;
    QTest::newRow("16 significant digits stay text") << "1234567890123456" << false << 0.0;
    QTest::newRow("thousands separator") << "1,234" << false << 0.0;
    QTest::newRow("date text") << QStringLiteral("2026年1月5日") << false << 0.0;
    QTest::newRow("letters after digits") << "12a" << false << 0.0;
    QTest::newRow("exponent alone") << "e5" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    // Common parsers such as strtod accept "inf" and "nan", so the rule has to turn them away
    // itself.
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    // A double ends near 1.8e308, so this has the form of a number but no finite value.
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    // Many parsers skip leading blanks; here a blank makes the whole text a text.
    QTest::newRow("blank around") << " 12" << false << 0.0;
    // Unicode classes these as digits, so a check with QChar::isDigit() alone would let them
    // through.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void ExportSheetsTest::gridTextReadAsNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    // Equals none of the expected values, so a function that returned true without storing its
    // result would be noticed.
    double read = -42;
    QCOMPARE(ExportCells::readsAsNumber(text, &read), number);
    if (number)
        QCOMPARE(read, value);
}

// A worksheet holds 1,048,576 rows; here a worksheet of 5 rows shows what happens
// past the last one without writing a million.
void ExportSheetsTest::rowsPastAWorksheetGoOnOnTheNext()
{
    GridModel m;
    const QStringList titles{QStringLiteral("序号"), QStringLiteral("登记号"), QStringLiteral("来文标题")};
    QList<QStringList> rows;
    for (int i = 1; i <= 8; ++i)
        rows << QStringList{QString::number(i), QString::number(202600000 + i), QStringLiteral("标题%1").arg(i)};
    fill(m, titles, rows, false);
    // Two of the 5 rows go to the empty row and the titles, which leaves 3 for the list: 8 rows
    // split into 3, 3 and 2.
    QCOMPARE(writeGrid(m, path("grid.xlsx"), 5), 0);
    // Sheet 1: the empty row, the titles, rows 1-3; each further one the same two
    // rows on top and the next 3 rows.
    QCOMPARE(Readback::sheetNames(path("grid.xlsx")), QStringList({"Sheet1", "Sheet2", "Sheet3"}));
    // Skips the two top rows and collects column 1, the registration numbers.
    const auto numbers = [](const QList<QStringList> &sheet) {
        QStringList n;
        for (int r = 2; r < sheet.size(); ++r)
            n << sheet[r].value(1);
        return n;
    };
    for (int s = 1; s <= 3; ++s) {
        const QList<QStringList> sheet = Readback::csvRows(path("grid.xlsx"), s);
        // Also true for a sheet that could not be read; the comparison of the titles after it
        // catches that case.
        QVERIFY2(sheet.value(0).join(QString()).isEmpty(), "row 1 stays empty");
        QCOMPARE(sheet.value(1), titles);
        const QStringList expected = s == 1 ? QStringList{"202600001", "202600002", "202600003"}
                                     : s == 2 ? QStringList{"202600004", "202600005", "202600006"}
                                              : QStringList{"202600007", "202600008"};
        QCOMPARE(numbers(sheet), expected);
    }

    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    writeListFixture(db); // 12 documents
    // A table repeats only its names on each sheet, so 4 of the 5 rows hold records. Twelve
    // documents fill three sheets exactly, which also shows that a full last sheet is not followed
    // by one with names only.
    QCOMPARE(writeTable(db, QStringLiteral("select * from 收文登记表 order by 登记号"), path("docs.xlsx"), 5), 0);
    const QStringList names = db.columnsOf(QStringLiteral("收文登记表"));
    QStringList stored;
    int sheets = 0;
    // Sheets count from 1, and csvRows() returns nothing for a sheet that does not exist, which
    // ends the loop. By then the counter equals the number of sheets read.
    for (QList<QStringList> sheet; !(sheet = Readback::csvRows(path("docs.xlsx"), sheets + 1)).isEmpty(); ++sheets) {
        QCOMPARE(sheet.value(0), names);
        QVERIFY(sheet.size() <= 5);
        for (int r = 1; r < sheet.size(); ++r)
            stored << sheet[r].value(0);
    }
    QCOMPARE(sheets, 3); // 4 + 4 + 4 documents under the names
    // Records are collected across the sheets, so the total, the first number and the order
    // together show that none is lost, repeated or moved where one sheet ends and the next begins.
    QCOMPARE(stored.size(), 12);
    QCOMPARE(stored.first(), QStringLiteral("202600001"));
    QVERIFY(std::is_sorted(stored.begin(), stored.end()));
}

void ExportSheetsTest::tableLayoutAndKinds()
{
    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    writeListFixture(db);
    QCOMPARE(writeTable(db, QStringLiteral("select * from 收文登记表 order by 登记号"), path("docs.xlsx")), 0);

    const QStringList names = db.columnsOf(QStringLiteral("收文登记表"));
    const QList<QStringList> rows = Readback::csvRows(path("docs.xlsx"));
    QCOMPARE(rows.size(), 13); // names and 12 documents
    QCOMPARE(rows[0], names);
    // Columns are found by name, so the checks do not depend on the table's column order.
    const auto col = [&](const char *name) { return int(names.indexOf(QString::fromUtf8(name))); };
    // The names take row 0 and the query sorts by number, so document n stands at index n:
    // 202600009 is at index 9.
    QCOMPARE(rows[1][col("登记号")], QStringLiteral("202600001")); // the first record in row 2
    QCOMPARE(rows[1][col("来文时间")], QStringLiteral("2026年1月5日"));
    QCOMPARE(rows[1][col("来文单位")], QStringLiteral("北京市财政局"));
    QCOMPARE(rows[1][col("存档时间")], QString()); // never written: the null date
    QCOMPARE(rows[9][col("登记号")], QStringLiteral("202600009"));
    QCOMPARE(rows[9][col("来文时间")], QString()); // the empty date of year 100
    QCOMPARE(rows[9][col("存档时间")], QStringLiteral("2026年4月2日"));
    QCOMPARE(rows[10][col("来文标题")], QStringLiteral("O'Brien's note"));

    const QHash<QString, Cell> c = Readback::cells(path("docs.xlsx"));
    // The opposite of a grid export, where the same digits become a number: for a table the type
    // of the column decides, not the look of the text.
    const Cell number = c.value("A2");
    QCOMPARE(number.kind, QStringLiteral("s")); // digits, yet text: the column is text
    QCOMPARE(number.format, 49);
    const Cell titleName = c.value("A1");
    QCOMPARE(titleName.format, 0);
    // Builds an address in worksheet row 2 from a column index, for example index 7 gives "H2".
    // One letter is enough only for the first 26 columns.
    const QString copies = QStringLiteral("%1%2").arg(QChar(u'A' + col("来文份数"))).arg(2);
    QCOMPARE(c.value(copies).kind, QStringLiteral("n"));
    QCOMPARE(c.value(copies).value, QStringLiteral("2"));
    QCOMPARE(c.value(copies).format, 0);
    const QString summary = QStringLiteral("%1%2").arg(QChar(u'A' + col("来文摘要"))).arg(2);
    QCOMPARE(c.value(summary).format, 49); // long text is text too
    QCOMPARE(c.value(summary).value, QStringLiteral("摘要202600001"));
    // A date is written as the finished text, in the general format, not as a spreadsheet date
    // with a date format.
    const QString arrived = QStringLiteral("%1%2").arg(QChar(u'A' + col("来文时间"))).arg(2);
    QCOMPARE(c.value(arrived).format, 0);
    QCOMPARE(c.value(arrived).kind, QStringLiteral("s"));
}

void ExportSheetsTest::tableOrderFollowsCodePage936()
{
    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    // In code point order 张 (U+5F20) comes before 阿 (U+963F); in code page 936 阿
    // (B0A2) comes first, as in pinyin.
    for (const QString &n : {QStringLiteral("张001"), QStringLiteral("202600002"), QStringLiteral("阿001"),
                             QStringLiteral("202600001"), QStringLiteral("B01")})
        addDocument(db, {n, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("单位"),
                         QStringLiteral("字号"), QStringLiteral("标题")});
    // The records were added in none of the orders in question, so insertion order cannot pass for
    // sorting. Digits and B are single bytes below 0x80 and come before both Chinese characters,
    // whose first bytes are higher: 阿 is B0A2, 张 is D5C5.
    QCOMPARE(writeTable(db, QStringLiteral("select * from 收文登记表 order by 登记号"), path("order.xlsx")), 0);
    QStringList order;
    const QList<QStringList> rows = Readback::csvRows(path("order.xlsx"));
    for (int r = 1; r < rows.size(); ++r)
        order << rows[r][0];
    QCOMPARE(order, (QStringList{"202600001", "202600002", "B01", QStringLiteral("阿001"), QStringLiteral("张001")}));
}

void ExportSheetsTest::booleansNumbersAndOtherKinds()
{
    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    // One column for each kind of field. The automatic 编号 numbers the records 1 to 3 and gives the
    // query a fixed order.
    QVERIFY(db.execute(QStringLiteral("create table 种类表 (名称 VARCHAR(255), 已读 BIT, 金额 DOUBLE, 份数 INTEGER, "
                                      "比例 SINGLE, 数据 BLOB, 时刻 DATETIME, 编号 INTEGER PRIMARY KEY AUTOINCREMENT)")));
    addRow(db, QStringLiteral("种类表"), {{QStringLiteral("名称"), QStringLiteral("甲")}, {QStringLiteral("已读"), true},
                                         {QStringLiteral("金额"), 1.0 / 3}, {QStringLiteral("份数"), 7},
                                         {QStringLiteral("比例"), 0.5}, {QStringLiteral("数据"), QByteArray("\x01\x02")},
                                         {QStringLiteral("时刻"), QStringLiteral("2024-03-07 09:05:00")}});
    addRow(db, QStringLiteral("种类表"), {{QStringLiteral("名称"), QStringLiteral("乙")}, {QStringLiteral("已读"), false},
                                         {QStringLiteral("金额"), 1234567.891}, {QStringLiteral("时刻"), QStringLiteral("1899-12-30 00:00:00")}});
    // Only the name and the time are set, so the other fields show what a missing value becomes.
    addRow(db, QStringLiteral("种类表"), {{QStringLiteral("名称"), QStringLiteral("丙")}, {QStringLiteral("时刻"), QStringLiteral("2024-03-07 14:00:00")}});
    QCOMPARE(writeTable(db, QStringLiteral("select * from 种类表 order by 编号"), path("kinds.xlsx")), 0);

    const QList<QStringList> rows = Readback::csvRows(path("kinds.xlsx"));
    QCOMPARE(rows.size(), 4);
    // All eight names are written, even those of the columns whose values are not exported.
    QCOMPARE(rows[0], (QStringList{QStringLiteral("名称"), QStringLiteral("已读"), QStringLiteral("金额"), QStringLiteral("份数"),
                                   QStringLiteral("比例"), QStringLiteral("数据"), QStringLiteral("时刻"), QStringLiteral("编号")}));
    QCOMPARE(rows[1][1], QStringLiteral("真"));
    QCOMPARE(rows[2][1], QStringLiteral("假"));
    QCOMPARE(rows[3][1], QString()); // never written: no value rather than a guess
    // Month, day, hour and minute lose their leading zeros: 03-07 09:05 becomes 3月7日9时5分. On the
    // full hour the minutes are left out as well, as 14:00 shows two lines below.
    QCOMPARE(rows[1][6], QStringLiteral("2024年3月7日9时5分"));
    QCOMPARE(rows[2][6], QString()); // the zero date of 1899
    QCOMPARE(rows[3][6], QStringLiteral("2024年3月7日14时"));

    const QHash<QString, Cell> c = Readback::cells(path("kinds.xlsx"));
    QCOMPARE(c.value("C2").kind, QStringLiteral("n"));
    QCOMPARE(c.value("C2").value.toDouble(), 0.3333333333333); // 13 significant digits
    QCOMPARE(c.value("C3").value.toDouble(), 1234567.891);
    QCOMPARE(c.value("D2").kind, QStringLiteral("n"));
    QCOMPARE(c.value("D2").value, QStringLiteral("7"));
    // The third record stands in worksheet row 4 and has the automatic number 3.
    QCOMPARE(c.value("H4").value, QStringLiteral("3"));
    // No cell exists at this address, not even an empty one, so the column is skipped as a whole
    // and the columns after it keep their places.
    QVERIFY(!c.contains("E2")); // a single-precision column is not among the kinds exported
    QVERIFY(!c.contains("F2")); // nor bytes
    QCOMPARE(c.value("B2").format, 0);
}

void ExportSheetsTest::wideTables_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("last");
    // Column letters count without a zero: A to Z are 1 to 26, AA to AZ 27 to 52, BA to BZ 53 to
    // 78. Column 30 is 26 + 4, so AD; column 60 is 52 + 8, so BH.
    QTest::newRow("30 columns") << 30 << "AD";
    QTest::newRow("60 columns") << 60 << "BH";
}

void ExportSheetsTest::wideTables()
{
    QFETCH(int, columns);
    QFETCH(QString, last);
    ProgramFolder folder;
    Connection db;
    QVERIFY(RecordStore::connect(db));
    QStringList declared;
    QHash<QString, QVariant> row;
    for (int k = 1; k <= columns; ++k) {
        declared << QStringLiteral("列%1 VARCHAR(255)").arg(k);
        row.insert(QStringLiteral("列%1").arg(k), QStringLiteral("值%1").arg(k));
    }
    QVERIFY(db.execute(QStringLiteral("create table 宽表 (%1)").arg(declared.join(u','))));
    addRow(db, QStringLiteral("宽表"), row);
    QCOMPARE(writeTable(db, QStringLiteral("select * from 宽表"), path("wide.xlsx")), 0);

    const QHash<QString, Cell> c = Readback::cells(path("wide.xlsx"));
    QCOMPARE(c.value(last + "1").value, QStringLiteral("列%1").arg(columns));
    QCOMPARE(c.value(last + "2").value, QStringLiteral("值%1").arg(columns));
    // The step from one letter to two: column 26 is Z and column 27 is AA.
    QCOMPARE(c.value("Z2").value, QStringLiteral("值26"));
    QCOMPARE(c.value("AA2").value, QStringLiteral("值27"));
    const QList<QStringList> rows = Readback::csvRows(path("wide.xlsx"));
    QCOMPARE(rows.size(), 2);
    // An exact width, so no column is lost and no empty one is added at the end.
    QCOMPARE(rows[1].size(), columns);
    QCOMPARE(rows[1].last(), QStringLiteral("值%1").arg(columns));
}

void ExportSheetsTest::cellTextRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("cut");
    const QString smile = QStringLiteral("😀");
    QTest::newRow("plain") << QStringLiteral("关于预算编制的通知") << QStringLiteral("关于预算编制的通知") << false;
    QTest::newRow("tab, line feed, return kept") << "a\tb\nc\rd" << "a\tb\nc\rd" << false;
    // XML 1.0 has no way to hold these characters; of the control characters below U+0020 it
    // allows only tab, line feed and return. Dropping them does not count as cutting the text.
    QTest::newRow("control characters dropped")
        << QStringLiteral("甲") + QChar(1) + QStringLiteral("乙") + QChar(0x0B) + QChar(0x1F) + QStringLiteral("丙") + QChar(0)
        << QStringLiteral("甲乙丙") << false;
    QTest::newRow("non-characters dropped") << QString("x") + QChar(0xFFFE) + QChar(0xFFFF) + "y" << "xy" << false;
    // Half a surrogate pair is no character and cannot be written as UTF-8.
    QTest::newRow("lone surrogate dropped") << QString("x") + QChar(0xD800) + "y" << "xy" << false;
    QTest::newRow("pair kept") << "x" + smile << "x" + smile << false;
    QTest::newRow("exactly the limit") << QString(32767, u'档') << QString(32767, u'档') << false;
    QTest::newRow("one past the limit") << QString(32768, u'档') << QString(32767, u'档') << true;
    // The limit counts UTF-16 units, and the emoji takes two: after 32766 letters it would fill
    // units 32767 and 32768. It is left out whole, so the result is one unit short of the limit.
    QTest::newRow("pair at the limit is not split")
        << QString(32766, u'a') + smile + "b" << QString(32766, u'a') << true;
    // 32769 units go in and 32767 remain once the two control characters are gone, so length is
    // measured after dropping and nothing is cut.
    QTest::newRow("dropped characters do not count")
        << QString(32767, u'a') + QChar(1) + QChar(2) << QString(32767, u'a') << false;
    QTest::newRow("control characters before the limit make room")
        << QString(3, QChar(1)) + QString(32767, u'a') << QString(32767, u'a') << false;
}

void ExportSheetsTest::cellTextRules()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(bool, cut);
    // Starts as the opposite of what is expected, so cellText() must set the flag in both cases,
    // not only when it cuts.
    bool wasCut = !cut;
    QCOMPARE(XlsxSheet::cellText(text, &wasCut), kept);
    QCOMPARE(wasCut, cut);
}

void ExportSheetsTest::overlongAndControlCharacters()
{
    GridModel m;
    fill(m, {QStringLiteral("序号"), QStringLiteral("来文摘要"), QStringLiteral("来文标题")},
         {{"1", QString(40000, u'档'), QStringLiteral("甲") + QChar(1) + QStringLiteral("乙\n丙") + QChar(0x1B)},
          {"2", QString(32767, u'录'), QString(33000, u'x')},
          // Fits as shown, but not once its escape-like part is written protected.
          {"3", "_x0041_" + QString(32760, u'b'), QStringLiteral("码_x4E2D_")}},
         false);
    // The three cut cells are B3 (40000), C4 (33000) and B5. B5 has 7 + 32760 = 32767 characters
    // and would fit, but protecting its first underscore adds 6, which makes 32773. B4 has exactly
    // 32767 and stays whole.
    QCOMPARE(writeGrid(m, path("long.xlsx")), 3);
    const QList<QStringList> rows = Readback::csvRows(path("long.xlsx"));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[2][2], QStringLiteral("甲乙\n丙"));
    // xlsx2csv keeps only the end of a very long text; the cells are read directly.
    const QHash<QString, Cell> c = Readback::cells(path("long.xlsx"));
    QCOMPARE(c.value("B3").value, QString(32767, u'档'));
    QCOMPARE(c.value("B4").value, QString(32767, u'录'));
    QCOMPARE(c.value("C4").value, QString(32767, u'x'));
    // 005F is the code of the underscore. Writing the first underscore as _x005F_ stops a reader
    // from taking _x4E2D_ for an escaped character.
    QCOMPARE(c.value("C5").value, QStringLiteral("码_x005F_x4E2D_")); // as written in the file
    QVERIFY(c.value("B5").value.startsWith("_x005F_x0041_bbb"));
    // The limit applies to the text as written, the added characters included, so 6 of the b's are
    // lost.
    QCOMPARE(c.value("B5").value.size(), 32767);
}

void ExportSheetsTest::libreOfficeReadsTheSameCells()
{
    if (!Readback::hasLibreOffice())
        QSKIP("LibreOffice is not installed here");
    GridModel m;
    fill(m, {QStringLiteral("序号"), QStringLiteral("登记号"), QStringLiteral("来文标题")},
         {{"1", "202600001", QStringLiteral("甲") + QChar(1) + QStringLiteral("乙") + QChar(0xFFFE)},
          {"2", "0012", QString(33000, u'档')},
          {"3", "_x0041_", QStringLiteral("码_x4E2D_与_X00e9_")}},
         true);
    // Only the text of 33000 characters is cut; dropping a control character or U+FFFE adds
    // nothing to the count.
    QCOMPARE(writeGrid(m, path("office.xlsx")), 1);
    const QList<QStringList> office = Readback::libreOfficeRows(path("office.xlsx"));
    // A failed conversion gives no rows, so this check has to come before the rows are indexed.
    QVERIFY2(office.size() >= 5, "LibreOffice could not read the workbook");
    // Only the first three columns are compared, which leaves the tick column out.
    QCOMPARE(office[1].mid(0, 3), (QStringList{QStringLiteral("序号"), QStringLiteral("登记号"), QStringLiteral("来文标题")}));
    QCOMPARE(office[2].mid(0, 3), (QStringList{"1", "202600001", QStringLiteral("甲乙")}));
    // The leading zeros are gone because the grid export stores "0012" as the number 12.
    QCOMPARE(office[3][1], QStringLiteral("12")); // a number, as if typed
    QCOMPARE(office[3][2], QString(32767, u'档'));
    // Texts that look like the file format's character escapes show as typed.
    QCOMPARE(office[4].mid(1, 2), (QStringList{"_x0041_", QStringLiteral("码_x4E2D_与_X00e9_")}));
}

void ExportSheetsTest::progressBarsFollowColumnsAndRows()
{
    GridModel m;
    QList<QStringList> rows;
    for (int r = 0; r < 500; ++r)
        rows << QStringList{QString::number(r + 1), QStringLiteral("标题%1").arg(r)};
    fill(m, {QStringLiteral("序号"), QStringLiteral("来文标题")}, rows, true);
    QProgressBar columns, rowBar;
    QList<int> rowPositions;
    // Qt sends valueChanged only when the value really changes, and a new bar starts at -1, so
    // setting it to 0 at the beginning is recorded too.
    connect(&rowBar, &QProgressBar::valueChanged, this, [&](int v) { rowPositions << v; });
    XlsxSheet sheet;
    QVERIFY(sheet.open(path("bars.xlsx")));
    // With no pause, the bound on repaints at the end is 501 rows + 3 * 501 / 64 = 23 for the
    // cells + 2, together 526, far below the 1503 cells written.
    ExportProgress progress(&columns, &rowBar, 0); // no pause between repaints
    ExportGrid(*gridRows(m), sheet, progress);
    QVERIFY(sheet.close());
    QCOMPARE(columns.maximum(), 3);  // 序号, 来文标题, 选择
    QCOMPARE(rowBar.maximum(), 501); // the title row counts
    QCOMPARE(columns.value(), 3);
    QCOMPARE(rowBar.value(), 501);
    // The values 0 to 501, each once.
    QCOMPARE(rowPositions.size(), 502); // with no pause, at the start and at every row
    QCOMPARE(rowPositions.first(), 0);
    QVERIFY(std::is_sorted(rowPositions.begin(), rowPositions.end()));
    // Even then the clock is looked at only every so many cells, never at each one.
    QVERIFY2(progress.repaints() <= 501 + 3 * 501 / 64 + 2, qPrintable(QString::number(progress.repaints())));
}

// Provides main() with a QApplication, without which the progress bars could not be created.
QTEST_MAIN(ExportSheetsTest)
#include "tst_export_sheets.moc"
