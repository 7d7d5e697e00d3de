// The import itself: the checks before it, the rows it stores, all or none, and the
// rules it relies on (field conversion, the table catalogue, the process check).
#include "importer/import_checks.h"
#include "importer/import_run.h"
#include "importer/table_catalogue.h"
#include "platform/process_table.h"
#include "records/ado_types.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/text/field_text.h"
#include "records/record_store.h"
#include "tests/importer/importer_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the window builds from a workbook after reading the column names of `header`.
ImportRun::Job jobFor(Spreadsheet::Workbook &book, int header, const QString &table, const QStringList &names)
{
    // The used range bounds the job: firstColumn and lastColumn decide which column names are
    // listed, lastRow where the rows end.
    const Spreadsheet::UsedRange r = book.usedRange();
    QHash<int, QString> texts;
    // Passing the same row twice reads the header row alone. Texts are keyed by column number
    // because the reader may leave gaps between the cells it hands over.
    book.readRows(header, header, [&texts](int, const Spreadsheet::Row &cells) {
        for (const auto &c : cells)
            texts[c.column] = c.text;
        return true;
    });
    ImportRun::Job job;
    job.table = table;
    // A column without a header cell adds an empty name instead of being skipped, so entry i of
    // columnNames stands for column firstColumn + i. Skipping gaps would shift the names after
    // them onto the wrong columns.
    for (int c = r.firstColumn; c <= r.lastColumn; ++c)
        job.columnNames << texts.value(c);
    job.firstColumn = r.firstColumn;
    job.headerRow = header;
    job.lastRow = r.lastRow;
    // As a set, the ticked names lose their order and repeats, so a test may list them in any
    // order.
    job.names = QSet<QString>(names.begin(), names.end());
    return job;
}

// What one import returned, with the counts it reported on the way, in the order they came.
struct Imported {
    ImportRun::Result result;
    QList<int> progress;
};

// Runs one whole import of a fixture on a connection of its own. The connection is destroyed on
// return, so what storedRows finds afterwards is what reached the database file.
Imported importFile(const char *file, int header, const QString &table, const QStringList &names)
{
    Spreadsheet::Opened opened = Spreadsheet::open(fixture(file));
    // When the fixture does not open, no import runs and progress stays empty.
    if (!opened.workbook)
        return {};
    Connection db;
    RecordStore::connect(db);
    Imported out;
    out.result = ImportRun::run(*opened.workbook, db, jobFor(*opened.workbook, header, table, names),
                                [&out](int done) {
                                    out.progress << done;
                                    return true;
                                });
    return out;
}

const QString kDocs = QStringLiteral("收文登记表");

} // namespace

// QtTest calls init() before and cleanup() after each test function and each of its data rows, so
// every case starts with its own program folder and database. Tests therefore may count rows
// exactly.
class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void init() { folder_ = std::make_unique<ProgramFolder>(); }
    void cleanup() { folder_.reset(); }

    void checksInOrder_data();
    void checksInOrder();
    void rowsLandOnceWithTickedFieldsOnly();
    void sameSheetTwiceStoresTwice();
    void xlsAndXlsxStoreTheSame();
    void valuesConvertedToFieldTypes();
    void badValueStoresNothingAndNamesRow_data();
    void badValueStoresNothingAndNamesRow();
    void refusedRowStoresNothing();
    void columnSeventyIsFilled();
    void inlineStringsIntoSenderUnits();
    void importWritesItsLogRow();
    void onlyCatalogueTablesAndFields();
    void tablesOfferedInCodePageOrder();
    void fieldTextConversions();
    void processCheckReadsExecutableNames();

private:
    // Held by pointer so that a test can exchange the folder halfway, as xlsAndXlsxStoreTheSame
    // does.
    std::unique_ptr<ProgramFolder> folder_;
};

// The number in a row's name is the place of its check. Each failing case gets past the checks
// before its own, and an empty message means that all of them passed.
void ImportTest::checksInOrder_data()
{
    using ImportChecks::Item;
    QTest::addColumn<QVector<Item>>("columns");
    QTest::addColumn<QVector<Item>>("fields");
    QTest::addColumn<QString>("message");
    const Item a{QStringLiteral("来文标题"), false}, aOn{QStringLiteral("来文标题"), true};
    const Item b{QStringLiteral("来文单位"), false}, bOn{QStringLiteral("来文单位"), true};
    // Differs from the field name by its leading blank alone.
    const Item spaced{QStringLiteral(" 来文标题"), true};
    QTest::newRow("1 no columns read") << QVector<Item>{} << QVector<Item>{} << "还没有读取到EXCEL数据，请先执行读取！";
    QTest::newRow("2 no fields listed") << QVector<Item>{aOn} << QVector<Item>{} << "还没有读取到数据库字段信息，请先执行读取！";
    // Neither side has a tick here, yet the message about columns is expected: that check comes
    // before the one for fields.
    QTest::newRow("3 no column ticked") << QVector<Item>{a} << QVector<Item>{a} << "请先选择作为数据导入源的列名！";
    QTest::newRow("4 no field ticked") << QVector<Item>{aOn} << QVector<Item>{a} << "请先选择需要接收数据的字段！";
    QTest::newRow("5 counts differ") << QVector<Item>{aOn} << QVector<Item>{aOn, bOn}
                                     << "当前选中的列名和拟接收数据的字段数量不一致，请先保持一致！";
    // One tick on each side gets past the count check, and then the blank makes the names unequal,
    // since they are compared exactly.
    QTest::newRow("6 no name equal") << QVector<Item>{spaced} << QVector<Item>{aOn}
                                     << "当前选择的欲接收数据的数据库表字段名称与欲导出数据的EXCEL表列名没有一致的，请重新选择数据库表或更换EXCEL表格！";
    // Two ticks against two, the unticked b not counted. One equal pair is enough, although x
    // matches no field and 来文单位 gets no column.
    QTest::newRow("6 passes with one pair") << QVector<Item>{aOn, b, {QStringLiteral("x"), true}}
                                            << QVector<Item>{aOn, bOn} << "";
}

void ImportTest::checksInOrder()
{
    QFETCH(QVector<ImportChecks::Item>, columns);
    QFETCH(QVector<ImportChecks::Item>, fields);
    QFETCH(QString, message);
    // firstFailure gives the message of the first check that fails. For the passing case a null
    // and an empty QString compare equal.
    QCOMPARE(ImportChecks::firstFailure({columns, fields}), message);
}

// The header is in row 3, so the three rows stored come from sheet rows 4 to 6 and rows[0] is
// sheet row 4.
void ImportTest::rowsLandOnceWithTickedFieldsOnly()
{
    // 来文字号 appears twice (the later non-empty value wins); " 来文摘要" has a leading
    // blank and matches no field; 来文单位 is in the sheet but not ticked.
    const Imported imp = importFile("documents.xlsx", 3, kDocs,
                                    {"登记号", "来文标题", "来文份数", "来文时间", "发文时间", "来文字号", "来文摘要"});
    QVERIFY2(imp.result.stored, qPrintable(imp.result.message));
    QCOMPARE(imp.result.message, ImportRun::successText());
    // Progress counts the rows done, from 1, and not the sheet's row numbers 4 to 6.
    QCOMPARE(imp.progress, QList<int>({1, 2, 3}));
    const QList<QVariantMap> rows = storedRows(kDocs);
    QCOMPARE(rows.size(), 3);
    const QStringList expectedKeys{"登记号", "来文标题", "来文份数", "来文时间", "发文时间", "来文字号"};
    // Both key lists are sorted, so this compares which fields hold a value. A field filled in
    // without being ticked would show up as an extra key.
    auto fieldsOf = [](const QVariantMap &m) { QStringList k = m.keys(); k.sort(); return k; };
    QStringList sortedKeys = expectedKeys;
    sortedKeys.sort();
    QCOMPARE(fieldsOf(rows[0]), sortedKeys);
    QCOMPARE(rows[0]["登记号"].toString(), QStringLiteral("202600001"));
    QCOMPARE(rows[0]["来文标题"].toString(), QStringLiteral("关于开展工作的通知")); // blanks removed
    QCOMPARE(rows[0]["来文份数"].toLongLong(), 3);
    // A date without a time is stored with midnight.
    QCOMPARE(rows[0]["来文时间"].toString(), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(rows[0]["发文时间"].toString(), QStringLiteral("2024-03-07 09:05:00"));
    QCOMPARE(rows[0]["来文字号"].toString(), QStringLiteral("字1号乙"));
    QCOMPARE(rows[1]["来文字号"].toString(), QStringLiteral("甲")); // the later column is empty
    QVERIFY(!rows[1].contains("来文份数"));                           // an empty cell leaves the field unset
    QCOMPARE(rows[2]["来文标题"].toString(), QStringLiteral("第三份"));
    QCOMPARE(rows[2]["来文时间"].toString(), QStringLiteral("2025-01-01 00:00:00"));
    QVERIFY(!rows[2].contains("发文时间"));
    for (const auto &r : rows)
        QVERIFY(!r.contains("来文摘要") && !r.contains("来文单位"));
}

// 登记号 is left unticked because its values must be unique; with it the second import would be
// refused, as in refusedRowStoresNothing.
void ImportTest::sameSheetTwiceStoresTwice()
{
    for (int i = 0; i < 2; ++i)
        QVERIFY(importFile("documents.xlsx", 3, kDocs, {"来文标题"}).result.stored);
    const QList<QVariantMap> rows = storedRows(kDocs);
    QCOMPARE(rows.size(), 6);
    // Rows come back in the order stored, so rows[3] is the first row of the second import.
    QCOMPARE(rows[3]["来文标题"], rows[0]["来文标题"]);
}

void ImportTest::xlsAndXlsxStoreTheSame()
{
    const QStringList names{"登记号", "来文标题", "来文份数", "来文时间", "发文时间"};
    QVERIFY(importFile("documents.xlsx", 3, kDocs, names).result.stored);
    const QList<QVariantMap> fromXlsx = storedRows(kDocs);
    // A new folder is needed because the same 登记号 values would be refused in the first database.
    // cleanup() goes first: init() alone would build the new folder before the assignment
    // destroyed the old one.
    cleanup();
    init();
    QVERIFY(importFile("documents.xls", 3, kDocs, names).result.stored);
    QCOMPARE(storedRows(kDocs), fromXlsx);
}

void ImportTest::valuesConvertedToFieldTypes()
{
    // With the header in row 1, rows[i] is sheet row i + 2.
    const Imported imp = importFile("text_values.xlsx", 1, kDocs, {"来文标题", "来文时间", "来文份数"});
    QVERIFY2(imp.result.stored, qPrintable(imp.result.message));
    const QList<QVariantMap> rows = storedRows(kDocs);
    QCOMPARE(rows.size(), 6); // rows 2 to 7, the empty row 6 included
    QCOMPARE(rows[0]["来文时间"].toString(), QStringLiteral("2024-03-05 00:00:00"));
    QCOMPARE(rows[0]["来文份数"].toLongLong(), 2);
    QCOMPARE(rows[1]["来文时间"].toString(), QStringLiteral("2024-03-05 09:05:00"));
    QCOMPARE(rows[1]["来文份数"].toLongLong(), 12); // " 1 2 " with its blanks removed
    QCOMPARE(rows[2]["来文时间"].toString(), QStringLiteral("2024-03-05 14:00:00"));
    QCOMPARE(rows[3]["来文份数"].toLongLong(), -7);
    QVERIFY(!rows[3].contains("来文时间"));
    // Sheet row 6 is stored as a row without values; storedRows leaves nulls out, so its map is
    // empty.
    QVERIFY(rows[4].isEmpty());
    QCOMPARE(rows[5]["来文标题"].toString(), QStringLiteral("戊"));
}

// The bad value is in sheet row 4 and the header in row 1, so rows 2 and 3 come before it. An
// import that kept what it had stored up to the bad value would leave rows behind.
void ImportTest::badValueStoresNothingAndNamesRow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("whole number") << "bad_count.xlsx"
                                  << "EXCEL表格第4行“来文份数”列的值“三份”不是整数，不能存入字段“来文份数”。\n导入已撤销，数据库中没有存入任何数据。";
    QTest::newRow("date") << "bad_date.xlsx"
                          << "EXCEL表格第4行“来文时间”列的值“2024-13-45”不是日期，不能存入字段“来文时间”。\n导入已撤销，数据库中没有存入任何数据。";
}

void ImportTest::badValueStoresNothingAndNamesRow()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The array made by toUtf8() lives until the end of this statement, so the pointer into it
    // stays valid throughout the call.
    const Imported imp = importFile(file.toUtf8().constData(), 1, kDocs, {"来文标题", "来文份数", "来文时间"});
    QVERIFY(!imp.result.stored);
    QCOMPARE(imp.result.message, message);
    QVERIFY(storedRows(kDocs).isEmpty());
    // The connection is usable afterwards: a good import goes through.
    QVERIFY(importFile("documents.xlsx", 3, kDocs, {"来文标题"}).result.stored);
    // Three rows, those of the good import, with none left over from the refused one.
    QCOMPARE(storedRows(kDocs).size(), 3);
}

void ImportTest::refusedRowStoresNothing()
{
    // 登记号 is unique: the second import of the same numbers is refused at its first
    // row, and the first import stays as it was.
    QVERIFY(importFile("documents.xlsx", 3, kDocs, {"登记号", "来文标题"}).result.stored);
    const Imported again = importFile("documents.xlsx", 3, kDocs, {"登记号", "来文标题"});
    QVERIFY(!again.result.stored);
    // The text after the opening bracket comes from the database, so the test compares the message
    // up to there and then looks for one word in it, in either case.
    QVERIFY2(again.result.message.startsWith(QStringLiteral("EXCEL表格第4行的数据未能存入数据库（")),
             qPrintable(again.result.message));
    QVERIFY(again.result.message.contains(QStringLiteral("unique"), Qt::CaseInsensitive));
    QCOMPARE(storedRows(kDocs).size(), 3);
}

// The header is in row 1, so rows[1] is sheet row 3, and its texts end in that number.
void ImportTest::columnSeventyIsFilled()
{
    QVERIFY(importFile("wide.xlsx", 1, kDocs, {"来文单位", "来文标题"}).result.stored);
    const QList<QVariantMap> rows = storedRows(kDocs);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1]["来文标题"].toString(), QStringLiteral("第七十列3"));
    QCOMPARE(rows[1]["来文单位"].toString(), QStringLiteral("单位3"));
}

// Inline strings keep their text in the cell itself instead of the workbook's shared-string table,
// so they take another way through the .xlsx reader.
void ImportTest::inlineStringsIntoSenderUnits()
{
    QVERIFY(importFile("inline.xlsx", 1, QStringLiteral("来文单位信息表"), {"单位名称"}).result.stored);
    const QList<QVariantMap> rows = storedRows(QStringLiteral("来文单位信息表"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]["单位名称"].toString(), QStringLiteral("内联单位甲"));
    QCOMPARE(rows[1]["单位名称"].toString(), QStringLiteral("内联单位乙"));
    QVERIFY(rows[0]["单位编号"].toLongLong() > 0); // numbered by the database
}

// An import that stores its rows writes one row of the log with them; one refused
// writes none.
void ImportTest::importWritesItsLogRow()
{
    // Reads the log through a fresh connection each time, one "类别|对象|明细" text per entry, oldest
    // number first. A null statement gives an empty list. st is declared after db and so is
    // destroyed before the connection it came from.
    const auto logged = [] {
        Connection db;
        RecordStore::connect(db);
        QStringList rows;
        auto st = db.engine()->prepare(QStringLiteral("SELECT 类别, 对象, 明细 FROM 操作日志 ORDER BY 日志号"));
        while (st && st->step())
            rows << st->value(0).toString() + QLatin1Char('|') + st->value(1).toString() + QLatin1Char('|') +
                        st->value(2).toString();
        return rows;
    };
    // Taken first so that entries already in a new database do not matter.
    const QStringList before = logged();
    QVERIFY(importFile("documents.xlsx", 3, kDocs, {"登记号", "来文标题"}).result.stored);
    // The detail has nothing before the arrow and the number of rows stored after it.
    QCOMPARE(logged(), before + QStringList{QStringLiteral("Tablift导入|收文登记表|导入行数： → 3")});
    QVERIFY(!importFile("documents.xlsx", 3, kDocs, {"登记号", "来文标题"}).result.stored);
    // Still one more than before: the entry of the first import.
    QCOMPARE(logged().size(), before.size() + 1);
}

void ImportTest::onlyCatalogueTablesAndFields()
{
    Connection db;
    QVERIFY(RecordStore::connect(db));
    QCOMPARE(TableCatalogue::fieldsOf(db, QStringLiteral("用户信息表")), QStringList());
    // The whole text is taken as one table name, which the catalogue does not know, so it gives no
    // fields. The next line shows that an offered table does give its fields.
    QCOMPARE(TableCatalogue::fieldsOf(db, QStringLiteral("收文登记表 where 1=0; delete from 用户信息表")), QStringList());
    QCOMPARE(TableCatalogue::fieldsOf(db, QStringLiteral("来文单位信息表")), QStringList({"单位编号", "单位名称"}));
    // A table the catalogue does not offer is never written, whatever the job says.
    Spreadsheet::Opened opened = Spreadsheet::open(fixture("inline.xlsx"));
    // Built by hand, the job names a table that could not be picked from the offered ones, so the
    // refusal has to come from ImportRun::run itself.
    ImportRun::Job job = jobFor(*opened.workbook, 1, QStringLiteral("用户信息表"), {"单位名称"});
    QVERIFY(!ImportRun::run(*opened.workbook, db, job, {}).stored);
    // The table holds one row in a new folder, and nothing was added to it.
    QCOMPARE(storedRows(QStringLiteral("用户信息表")).size(), 1);
}

// By Unicode value the order would be 传 (4F20), 备 (5907), 收 (6536), 来 (6765). The expected list
// follows the Chinese code page instead, where these characters are sorted by pinyin.
void ImportTest::tablesOfferedInCodePageOrder()
{
    Connection db;
    QVERIFY(RecordStore::connect(db));
    // 附件信息表 and 使用单位 are ordinary tables too, but are missing from the expected list. 备忘表 is
    // offered, and it comes first although it was created last.
    QVERIFY(db.engine()->run(QStringLiteral("CREATE TABLE 附件信息表 (a TEXT)")));
    QVERIFY(db.engine()->run(QStringLiteral("CREATE TABLE 使用单位 (a TEXT)")));
    QVERIFY(db.engine()->run(QStringLiteral("CREATE TABLE 备忘表 (a TEXT)")));
    QVERIFY(db.engine()->run(QStringLiteral("CREATE VIEW 视图一 AS SELECT 1")));
    // 备 bei, 传 chuan, 来 lai, 收 shou; never 用户信息表, 报表信息, the internal
    // sequence table or a view.
    QCOMPARE(TableCatalogue::offeredTables(db), QStringList({"备忘表", "传阅登记表", "来文单位信息表", "收文登记表"}));
}

// The range is checked after rounding. 2147483647.5 goes to the even 2147483648, one past the
// 32-bit limit, and is refused; -2147483648.5 goes to the even -2147483648 and fits.
void ImportTest::fieldTextConversions()
{
    const struct {
        int type;
        const char *text;
        // When false, the text must be refused and `value` is not looked at.
        bool fits;
        QVariant value;
    } cases[] = {
        {AdoType::Integer, "42", true, QVariant::fromValue<qint64>(42)},
        {AdoType::Integer, "-7", true, QVariant::fromValue<qint64>(-7)},
        // Decimal text goes to the nearest whole number, a half to the even neighbour.
        {AdoType::Integer, "3.5", true, QVariant::fromValue<qint64>(4)},
        {AdoType::Integer, "2.5", true, QVariant::fromValue<qint64>(2)},
        {AdoType::Integer, "-2.5", true, QVariant::fromValue<qint64>(-2)},
        {AdoType::Integer, "12.0", true, QVariant::fromValue<qint64>(12)},
        {AdoType::Integer, "2.51", true, QVariant::fromValue<qint64>(3)},
        {AdoType::Integer, "1e2", true, QVariant::fromValue<qint64>(100)},
        {AdoType::Integer, "2147483647.4", true, QVariant::fromValue<qint64>(2147483647)},
        {AdoType::Integer, "2147483647.5", false, {}},
        {AdoType::Integer, "-2147483648.5", true, QVariant::fromValue<qint64>(-2147483648LL)},
        {AdoType::Integer, "2147483648", false, {}},
        {AdoType::Integer, "1e10", false, {}},
        {AdoType::Integer, "3,5", false, {}},
        {AdoType::BigInt, "123456789012345678", true, QVariant::fromValue<qint64>(123456789012345678LL)},
        {AdoType::Integer, "12abc", false, {}},
        {AdoType::Integer, "", false, {}},
        {AdoType::Double, "3.25", true, 3.25},
        {AdoType::Double, "1e3", true, 1000.0},
        {AdoType::Double, "1,5", false, {}},
        {AdoType::Double, "inf", false, {}},
        {AdoType::Date, "2024-3-5", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {AdoType::Date, "2024/3/5 9:05", true, QDateTime(QDate(2024, 3, 5), QTime(9, 5))},
        {AdoType::Date, "2024年3月7日9时5分3秒", true, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3))},
        {AdoType::Date, "2024-2-30", false, {}},
        {AdoType::Date, "明天", false, {}},
        {AdoType::Boolean, "真", true, QVariant::fromValue<qint64>(-1)},
        {AdoType::Boolean, "假", true, QVariant::fromValue<qint64>(0)},
        {AdoType::Boolean, "也许", false, {}},
        {AdoType::VarWChar, "任何文本", true, QStringLiteral("任何文本")},
        {AdoType::LongVarWChar, "12", true, QStringLiteral("12")},
    };
    for (const auto &c : cases) {
        // The marker shows whether a refused text leaves the caller's value alone.
        QVariant out = QStringLiteral("untouched");
        QCOMPARE(FieldText::toValue(c.type, QString::fromUtf8(c.text), &out), c.fits);
        if (c.fits)
            QCOMPARE(out, c.value);
        else
            QCOMPARE(out, QVariant(QStringLiteral("untouched")));
    }
}

// Builds a small imitation of Linux's /proc, a folder for each process with an exe link and a comm
// file, and reads it through the path that executableNames accepts.
void ImportTest::processCheckReadsExecutableNames()
{
    QTemporaryDir proc;
    QDir root(proc.path());
    auto process = [&root](const char *pid, const char *exe, const char *comm) {
        root.mkpath(QString::fromLatin1(pid));
        const QString dir = root.filePath(QString::fromLatin1(pid));
        // The link's target need not exist, since the name is taken from the link. A null exe
        // makes no link, which stands for a process whose executable cannot be read.
        if (exe)
            QFile::link(QString::fromUtf8(exe), dir + QStringLiteral("/exe"));
        QFile f(dir + QStringLiteral("/comm"));
        f.open(QIODevice::WriteOnly);
        // Linux ends comm with a newline, which must not become part of the name.
        f.write(QByteArray(comm) + '\n');
    };
    process("10", "/opt/app/Velmora2", "Velmora2");
    process("11", "/opt/app/velmora", "velmora");
    process("12", nullptr, "Velmora.exe"); // exe not readable: the command name counts
    process("13", "/usr/bin/bash", "Velmora"); // renamed command, other executable
    // /proc also holds entries that are not process numbers; this one must add no name.
    root.mkpath(QStringLiteral("self"));
    QStringList names = ProcessTable::executableNames(proc.path());
    // The order of the folder listing is not part of the test. Sorted by character code, capitals
    // come before small letters and "." before "2".
    names.sort();
    QCOMPARE(names, QStringList({"Velmora.exe", "Velmora2", "bash", "velmora"}));
    // Names must match whole and in case: neither Velmora2, velmora nor Velmora.exe counts as
    // Velmora. Process 13 counts as bash, its executable, despite its command name.
    QVERIFY(!ProcessTable::isRunning(names, QStringLiteral("Velmora")));
    // Linux adds " (deleted)" to the link once the executable's file is removed or replaced while
    // it runs. The ending has to be dropped for the program still to be found.
    process("14", "/opt/app/Velmora (deleted)", "Velmora");
    QVERIFY(ProcessTable::isRunning(ProcessTable::executableNames(proc.path()), QStringLiteral("Velmora")));
    // The real table lists this very test.
    QVERIFY(ProcessTable::isRunning(ProcessTable::executableNames(), QStringLiteral("tst_import")));
}

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(ImportTest)
#include "tst_import.moc"
