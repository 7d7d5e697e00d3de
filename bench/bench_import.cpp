// Importing a worksheet against its two halves run on their own, and the memory that
// reading a large worksheet takes.
//
//   build/bench/bench_import [rows for the import, 10000] [rows for the memory run, 100000]
//
// Prints: the time to read the workbook alone (every cell as text), to insert the same
// rows through the engine alone in one transaction, to import them, and the ratio of
// the import to the sum of the other two; then the growth of the peak resident memory
// while a large workbook is read from start to end.
#include "importer/import_run.h"
#include "importer/workbook.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/text/field_text.h"
#include "records/record_store.h"
#include "records/recordset.h"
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
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRuns = 3;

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
    static double cpuNow()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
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

using Table = QVector<QVector<Spreadsheet::Cell>>;

Times readTimes(const QString &path, Table *keep)
{
    Stopwatch t;
    Spreadsheet::Opened opened = Spreadsheet::open(path);
    if (!opened.workbook)
        return {};
    keep->clear();
    opened.workbook->readRows(1, opened.workbook->usedRange().lastRow, [keep](int, const Spreadsheet::Row &cells) {
        keep->append(cells);
        return true;
    });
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
    Spreadsheet::Opened opened = Spreadsheet::open(path);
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
// resident memory over what the process held before.
int readOnly(const QString &path)
{
    const long before = statusKb("VmRSS:");
    Stopwatch t;
    qint64 cells = 0;
    Spreadsheet::Opened opened = Spreadsheet::open(path);
    if (!opened.workbook)
        return 1;
    opened.workbook->readRows(1, opened.workbook->usedRange().lastRow, [&cells](int, const Spreadsheet::Row &r) {
        cells += r.size();
        return true;
    });
    std::printf("%lld cells in %.2f s (processor %.2f s), peak memory growth %.1f MB (target < 50)\n", cells,
                t.elapsed().wall, t.elapsed().cpu,
                (statusKb("VmHWM:") - before) / 1024.0);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--read")
        return readOnly(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    const int bigRows = argc > 2 ? atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    Paths::setProgramFolder(dir.path());
    RegisterLocation::use();
    ShippedDatabase::create(dir.path() + QStringLiteral("/template.mdb"), Settings::databasePassword());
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
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), big});
    reader.waitForFinished(-1);
    std::printf("reading %d rows x %d columns (%lld bytes): %s", bigRows, int(columns().size()), QFile(big).size(),
                reader.readAllStandardOutput().constData());
    return 0;
}
