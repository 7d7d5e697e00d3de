// Importing a worksheet against its two halves run on their own, and the memory that
// reading a large worksheet takes.
//
//   build/bench/bench_import [rows for the import, 10000] [rows for the memory run, 100000]
//   build/bench/bench_import --xls [rows for the import, 10000] [rows for the memory run, 65535]
//
// Prints: the time to read the workbook alone (every cell as text), to insert the same
// rows through the engine alone in one transaction, to import them, and the ratio of
// the import to the sum of the other two; then the growth of the peak resident memory
// while a large workbook is read from start to end.
//
// With --xls, the same for .xls workbooks (written by the tests' writer), which are
// read in a reader process of their own: the read is timed both in this process
// (freexl called directly) and through the reader process, with the ratio of the two;
// the import and the memory run go through the reader process as Tablift does.
// Processor times count this process and the reader processes it waited for.
#include "importer/import_run.h"
#include "importer/workbook.h"
#include "importer/xls_apart.h"
#include "importer/xls_workbook.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/text/field_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tests/support/xls_writer.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRuns = 3;
constexpr int kXlsRuns = 5;

// Wall-clock and processor time: the machine may be shared, and the processor time of
// this single-threaded work is what it costs whatever else runs.
struct Times {
    double wall = 1e9;
    double cpu = 1e9;
};

class Stopwatch {
public:
    Stopwatch() { wall_.start(), cpu0_ = cpuNow(); }
    Times elapsed() const { return {wall_.nsecsElapsed() / 1e9, cpuNow() - cpu0_}; }

private:
    // A reader process's time counts once it has been waited for.
    static double cpuNow()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        rusage children;
        getrusage(RUSAGE_CHILDREN, &children);
        return ts.tv_sec + ts.tv_nsec / 1e9 + children.ru_utime.tv_sec + children.ru_stime.tv_sec +
               (children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    }
    QElapsedTimer wall_;
    double cpu0_;
};

Times best(const Times &a, const Times &b) { return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)}; }

// Twenty columns of 收文登记表: texts, whole numbers and dates.
const QStringList &columns()
{
    static const QStringList c = {"登记号", "登记人",   "来文时间", "发文时间", "来文单位", "来文字号", "来源途径",
                                  "来文份数", "来文页数", "秘级",   "缓急程度", "来文标题", "来文摘要", "附件说明",
                                  "存放路径", "处理状态", "拟办意见", "存档时间", "存档编号", "存档人"};
    return c;
}

// Written by libxlsxwriter in a child process, so its memory never counts here.
bool writeWorkbook(const QString &path, int rows)
{
    const pid_t child = fork();
    if (child == 0) {
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        for (int c = 0; c < columns().size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), columns()[c].toUtf8().constData(), nullptr);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < columns().size(); ++c) {
                const QString name = columns()[c];
                if (name == QStringLiteral("登记号"))
                    worksheet_write_string(ws, r, c, QByteArray::number(202600000 + r).constData(), nullptr);
                else if (name.endsWith(QStringLiteral("时间"))) {
                    lxw_datetime dt = {2024, 1 + r % 12, 1 + r % 28, 0, 0, 0};
                    worksheet_write_datetime(ws, r, c, &dt, date);
                } else if (name.endsWith(QStringLiteral("数")))
                    worksheet_write_number(ws, r, c, r % 50, nullptr);
                else
                    worksheet_write_string(ws, r, c, (name + QString::number(r % 1000 == 0 ? r : r % 997)).toUtf8().constData(), nullptr);
            }
        }
        _exit(workbook_close(wb) == LXW_NO_ERROR ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same rows as an .xls workbook; without `dates`, the dates' day numbers as plain
// numbers.
bool writeXlsWorkbook(const QString &path, int rows, bool dates = true)
{
    XlsWriter::Sheet sheet;
    sheet.rowCount = rows + 1;
    sheet.row = [dates](qint64 r) {
        QVariantList values;
        for (const QString &name : columns()) {
            if (r == 0)
                values << name;
            else if (name == QStringLiteral("登记号"))
                values << QString::number(202600000 + r);
            else if (name.endsWith(QStringLiteral("时间")) && dates)
                values << QDate(2024, 1 + r % 12, 1 + r % 28);
            else if (name.endsWith(QStringLiteral("时间")))
                values << int(QDate(1899, 12, 30).daysTo(QDate(2024, 1 + r % 12, 1 + r % 28)));
            else if (name.endsWith(QStringLiteral("数")))
                values << int(r % 50);
            else
                values << name + QString::number(r % 1000 == 0 ? r : r % 997);
        }
        return values;
    };
    return XlsWriter::write(path, sheet);
}

using Table = QVector<QVector<Spreadsheet::Cell>>;
using Opener = std::function<Spreadsheet::Opened(const QString &)>;

Spreadsheet::Opened openAny(const QString &path) { return Spreadsheet::open(path); }

bool sameRows(const Table &a, const Table &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto &c, const auto &d) {
            return c.column == d.column && c.text == d.text;
        });
    });
}

// Until the workbook is closed: a reader process ends with it.
Times readTimes(const QString &path, Table *keep, const Opener &open = openAny)
{
    Stopwatch t;
    {
        Spreadsheet::Opened opened = open(path);
        if (!opened.workbook)
            return {};
        keep->clear();
        opened.workbook->readRows(1, opened.workbook->usedRange().lastRow, [keep](int, const Spreadsheet::Row &cells) {
            keep->append(cells);
            return true;
        });
    }
    return t.elapsed();
}

// The engine alone: one statement per row with the values already converted.
Times engineTimes(const Table &table)
{
    Connection db;
    RecordStore::connect(db);
    QStringList marks, names;
    for (const QString &c : columns()) {
        names << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO 收文登记表 (%1) VALUES (%2)").arg(names.join(','), marks.join(','));
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表"));
    QVector<int> types;
    for (const QString &c : columns())
        types << rs.fieldType(rs.fieldIndex(c));
    QVector<QVariantList> rows;
    for (int r = 1; r < table.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < columns().size(); ++c) {
            QVariant v;
            FieldText::toValue(types[c], table[r][c].text, &v);
            values << (v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")) : v);
        }
        rows << values;
    }
    Stopwatch t;
    db.begin();
    for (const auto &values : rows)
        db.engine()->run(sql, values);
    db.commit();
    return t.elapsed();
}

Times importTimes(const QString &path, int rows)
{
    Stopwatch t;
    {
        Spreadsheet::Opened opened = Spreadsheet::open(path);
        if (!opened.workbook)
            return {};
        Connection db;
        RecordStore::connect(db);
        ImportRun::Job job;
        job.table = QStringLiteral("收文登记表");
        job.columnNames = columns();
        job.headerRow = 1;
        job.lastRow = opened.workbook->usedRange().lastRow;
        job.names = QSet<QString>(columns().begin(), columns().end());
        const ImportRun::Result r = ImportRun::run(*opened.workbook, db, job, {});
        if (!r.stored || r.rows != rows) {
            std::printf("import failed: %s\n", qPrintable(r.message));
            return {};
        }
    }
    return t.elapsed();
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

void freshDatabase(const QString &folder)
{
    QFile::remove(folder + QStringLiteral("/data/sw.mdb"));
    QFile::copy(folder + QStringLiteral("/template.mdb"), folder + QStringLiteral("/data/sw.mdb"));
}

} // namespace

// Reads a workbook from start to end and prints the time and the growth of the peak
// resident memory over what the process held before (a reader process's memory is
// its own).
int readOnly(const QString &path, const Opener &open = openAny)
{
    const long before = statusKb("VmRSS:");
    Stopwatch t;
    qint64 cells = 0;
    {
        Spreadsheet::Opened opened = open(path);
        if (!opened.workbook)
            return 1;
        opened.workbook->readRows(1, opened.workbook->usedRange().lastRow, [&cells](int, const Spreadsheet::Row &r) {
            cells += r.size();
            return true;
        });
    }
    const Times elapsed = t.elapsed();
    std::printf("%lld cells in %.2f s (processor %.2f s), peak memory growth %.1f MB (target < 50)\n", cells,
                elapsed.wall, elapsed.cpu, (statusKb("VmHWM:") - before) / 1024.0);
    return 0;
}

// Runs this program again to read `path` alone (with --read or --read-in-process)
// and prints what it says.
void printMemoryRun(const char *option, const QString &path)
{
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(option), path});
    reader.waitForFinished(-1);
    std::printf("%s", reader.readAllStandardOutput().constData());
}

void freshDatabaseFolder(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    Paths::setProgramFolder(dir.path());
    RegisterLocation::use();
    ShippedDatabase::create(dir.path() + QStringLiteral("/template.mdb"), Settings::databasePassword());
}

int xlsMain(int rows, int bigRows)
{
    QTemporaryDir dir;
    freshDatabaseFolder(dir);
    const QString small = dir.path() + QStringLiteral("/import.xls");
    const QString big = dir.path() + QStringLiteral("/large.xls");
    const QString noDates = dir.path() + QStringLiteral("/no_dates.xls");
    if (!writeXlsWorkbook(small, rows) || !writeXlsWorkbook(big, bigRows) || !writeXlsWorkbook(noDates, rows, false)) {
        std::printf("could not write the workbooks\n");
        return 1;
    }
    Times inProcess, apart, engine, import, plainInProcess, plainApart;
    Table table, apartTable;
    for (int i = 0; i < kXlsRuns; ++i) {
        plainInProcess = best(plainInProcess, readTimes(noDates, &table, XlsWorkbook::open));
        plainApart = best(plainApart, readTimes(noDates, &apartTable, XlsApartWorkbook::open));
        inProcess = best(inProcess, readTimes(small, &table, XlsWorkbook::open));
        apart = best(apart, readTimes(small, &apartTable, XlsApartWorkbook::open));
        freshDatabase(dir.path());
        engine = best(engine, engineTimes(table));
        freshDatabase(dir.path());
        import = best(import, importTimes(small, rows));
    }
    if (table.size() != rows + 1 || !sameRows(apartTable, table)) {
        std::printf("the reader process read other rows than freexl in this process\n");
        return 1;
    }
    table.clear();
    apartTable.clear();
    std::printf("import of %d rows x %d columns (.xls, %lld bytes), best of %d\n", rows, int(columns().size()),
                QFile(small).size(), kXlsRuns);
    std::printf("                                 wall      processor\n");
    std::printf("  read in this process (a)      %7.3f s  %7.3f s\n", inProcess.wall, inProcess.cpu);
    std::printf("  read by the reader process (b)%7.3f s  %7.3f s\n", apart.wall, apart.cpu);
    std::printf("  engine alone                  %7.3f s  %7.3f s\n", engine.wall, engine.cpu);
    std::printf("  import                        %7.3f s  %7.3f s\n", import.wall, import.cpu);
    std::printf("  (b) / (a) = %.2f wall, %.2f processor (target <= 1.2)\n", apart.wall / inProcess.wall,
                apart.cpu / inProcess.cpu);
    std::printf("  import / ((a) + engine) = %.2f wall, %.2f processor (target <= 2)\n",
                import.wall / (inProcess.wall + engine.wall), import.cpu / (inProcess.cpu + engine.cpu));
    // freexl turns each date cell's day number into a date a day at a time, which takes
    // most of the read above; the same rows without date cells show the reader
    // process's own cost more plainly.
    std::printf("the same rows with the dates as plain numbers (%lld bytes)\n", QFile(noDates).size());
    std::printf("  read in this process (a)      %7.3f s  %7.3f s\n", plainInProcess.wall, plainInProcess.cpu);
    std::printf("  read by the reader process (b)%7.3f s  %7.3f s\n", plainApart.wall, plainApart.cpu);
    std::printf("  (b) / (a) = %.2f wall, %.2f processor\n", plainApart.wall / plainInProcess.wall,
                plainApart.cpu / plainInProcess.cpu);

    // Memory: each read in a process of its own that does nothing but read.
    std::printf("reading %d rows x %d columns (%lld bytes)\n", bigRows, int(columns().size()), QFile(big).size());
    std::printf("  by the reader process: ");
    printMemoryRun("--read", big);
    std::printf("  in this process:       ");
    printMemoryRun("--read-in-process", big);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--read")
        return readOnly(QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && QByteArray(argv[1]) == "--read-in-process")
        return readOnly(QString::fromLocal8Bit(argv[2]), XlsWorkbook::open);
    if (argc > 1 && QByteArray(argv[1]) == "--xls")
        return xlsMain(argc > 2 ? atoi(argv[2]) : 10000, argc > 3 ? atoi(argv[3]) : 65535);
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    const int bigRows = argc > 2 ? atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    freshDatabaseFolder(dir);
    const QString small = dir.path() + QStringLiteral("/import.xlsx");
    const QString big = dir.path() + QStringLiteral("/large.xlsx");
    if (!writeWorkbook(small, rows) || !writeWorkbook(big, bigRows)) {
        std::printf("could not write the workbooks\n");
        return 1;
    }
    Times read, engine, import;
    Table table;
    for (int i = 0; i < kRuns; ++i) {
        read = best(read, readTimes(small, &table));
        freshDatabase(dir.path());
        engine = best(engine, engineTimes(table));
        freshDatabase(dir.path());
        import = best(import, importTimes(small, rows));
    }
    table.clear();
    std::printf("import of %d rows x %d columns (.xlsx, %lld bytes), best of %d\n", rows, int(columns().size()),
                QFile(small).size(), kRuns);
    std::printf("                 wall      processor\n");
    std::printf("  read alone    %7.3f s  %7.3f s\n", read.wall, read.cpu);
    std::printf("  engine alone  %7.3f s  %7.3f s\n", engine.wall, engine.cpu);
    std::printf("  import        %7.3f s  %7.3f s\n", import.wall, import.cpu);
    std::printf("  import / (read + engine) = %.2f wall, %.2f processor (target <= 2)\n",
                import.wall / (read.wall + engine.wall), import.cpu / (read.cpu + engine.cpu));

    // Memory: measured in a process of its own that does nothing but read.
    std::printf("reading %d rows x %d columns (%lld bytes): ", bigRows, int(columns().size()), QFile(big).size());
    printMemoryRun("--read", big);
    return 0;
}
