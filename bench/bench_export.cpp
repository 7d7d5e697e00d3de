// How long the spreadsheet export takes on a large register, against libxlsxwriter
// alone writing the same cells (read beforehand into memory), and how much the
// export's memory grows. Two exports: every document (a table export straight from
// the database) and a current list of every document (a grid export of the list as
// loaded).
//
//   build/bench/bench_export [documents] [program folder to keep the register in]
#include "bench/bench_memory.h"
#include "bench/bench_register.h"
#include "lists/list_loader.h"
#include "lists/text_rows.h"
#include "output/export.h"
#include "output/export_progress.h"
#include "output/xlsx_sheet.h"
#include "platform/grid.h"
#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/row_stream.h"
#include "session/session.h"
#include "tools/shipped_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Run plainly, the program builds one register and then starts itself again with --phase for five
// phases in turn, each child opening that register from the shared program folder. The two
// "-alone" phases first turn the data into PlainCell rows and then time only the writing of them
// through writeAlone, while "table" and "list" time the reading and the export together. The
// phases that write share one out.xlsx, so they must run one after another. This query supplies
// the rows of the read, table and table-alone phases, which keeps them comparable.
const QString kDocumentsQuery = QStringLiteral("select * from 收文登记表 order by 登记号");

// One cell as libxlsxwriter receives it.
struct PlainCell {
    enum Kind { None, Blank, Text, Number } kind = None;
    // Used as the index into the formats array of writeAlone, so the two must change together.
    int format = 0; // 0 none, 1 general, 2 text
    QByteArray text;
    double number = 0;
};
using PlainRow = std::vector<PlainCell>;

// What libxlsxwriter alone does for the same cells: the same formats, the same
// constant-memory workbook.
double writeAlone(const std::vector<PlainRow> &rows, const QString &path, int firstRow)
{
    // The clock covers workbook_close as well, because libxlsxwriter packs the finished file
    // there.
    QElapsedTimer t;
    t.start();
    lxw_workbook_options o{};
    // In this mode a row is flushed once a later one starts, so cells have to arrive row by row;
    // the loops below keep rows outermost for that reason.
    o.constant_memory = LXW_TRUE;
    o.use_zip64 = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &o);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *general = workbook_add_format(wb);
    format_set_num_format_index(general, 0);
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format_index(text, 49);
    lxw_format *const formats[] = {nullptr, general, text};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const PlainCell &cell = rows[r][c];
            lxw_format *f = formats[cell.format];
            // firstRow shifts everything down: with 1, the row at index 0 lands in the sheet's
            // second row.
            const lxw_row_t row = lxw_row_t(r + firstRow);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case PlainCell::Text: worksheet_write_string(ws, row, col, cell.text.constData(), f); break;
            case PlainCell::Number: worksheet_write_number(ws, row, col, cell.number, f); break;
            // libxlsxwriter ignores a blank cell without a format; the blanks made in this file
            // carry format 1 or 2, so they are really written.
            case PlainCell::Blank: worksheet_write_blank(ws, row, col, f); break;
            default: break;
            }
        }
    workbook_close(wb);
    return t.nsecsElapsed() / 1e9;
}

// Emptiness is tested first, then number, and text takes whatever is left, so each result has a
// definite kind and format 1.
PlainCell generalCell(const QString &s)
{
    PlainCell c;
    c.format = 1;
    double v = 0;
    if (s.isEmpty())
        c.kind = PlainCell::Blank;
    else if (ExportCells::readsAsNumber(s, &v))
        c.kind = PlainCell::Number, c.number = v;
    else
        c.kind = PlainCell::Text, c.text = s.toUtf8();
    return c;
}

// The cells of the document table, read and converted beforehand.
std::vector<PlainRow> tableCells(Connection &db)
{
    std::vector<PlainRow> rows;
    RowStream rs(&db);
    rs.open(kDocumentsQuery);
    PlainRow names;
    // Field names become the first row, as text without a format.
    for (int k = 0; k < rs.fieldCount(); ++k)
        names.push_back({PlainCell::Text, 0, rs.fieldName(k).toUtf8(), 0});
    rows.push_back(std::move(names));
    for (; !rs.atEnd(); rs.moveNext()) {
        PlainRow row;
        for (int k = 0; k < rs.fieldCount(); ++k) {
            const QVariant v = rs.value(k);
            const int type = rs.fieldType(k);
            // These two types never go through the number test, so a value such as "0012" stays
            // text with its zeros.
            if (type == 202 || type == 203) {
                PlainCell c{PlainCell::Text, 2, v.toString().toUtf8(), 0};
                // Only the kind changes; the text format stays, so the empty cell is still written
                // with it.
                if (c.text.isEmpty())
                    c.kind = PlainCell::Blank;
                row.push_back(std::move(c));
            } else if (type == 7) {
                // Dates are written as the text that dateText gives, in the general format, not as
                // date numbers; no text means a blank cell.
                const QString date = ExportCells::dateText(v);
                row.push_back({date.isEmpty() ? PlainCell::Blank : PlainCell::Text, 1, date.toUtf8(), 0});
            } else {
                row.push_back(generalCell(v.toString()));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PlainRow> gridCells(const GridModel &m)
{
    std::vector<PlainRow> rows;
    // The bound is inclusive because i = 0 stands for the titles: with 3 grid rows, i runs from 0
    // to 3, and i = 1 reads grid row 0. The 选择 column is left blank in title and rows alike, but
    // keeps its place so that later columns don't shift.
    for (int i = 0; i <= m.rowCount(); ++i) {
        PlainRow row;
        for (int j = 0; j < m.columnCount(); ++j)
            row.push_back(m.title(j) == QStringLiteral("选择") ? generalCell(QString())
                                                                : generalCell(i == 0 ? m.title(j) : m.cell(i - 1, j)));
        rows.push_back(std::move(row));
    }
    return rows;
}

void report(const char *what, const Measure &m, const QString &file)
{
    // Read here, after the measured work passed as an argument has finished and closed the file.
    // An empty name, as in the read phase, gives 0.
    const qint64 bytes = file.isEmpty() ? 0 : QFileInfo(file).size();
    std::printf("%-34s %7.2f s   memory growth %6.1f MB   file %5.1f MB\n", what, m.seconds, m.growthMb,
                bytes / 1048576.0);
}

// Each measure runs in a process of its own, so memory one measure has taken and
// kept does not hide what the next one takes.
int runPhase(const QString &phase, Connection &db, const QString &out)
{
    if (phase == QStringLiteral("read")) {
        report("sorted document rows, read alone", measure([&] {
                   RowStream rs(&db);
                   rs.open(kDocumentsQuery);
                   // Steps through the rows without asking for a value, giving the cost of the
                   // sorted reading by itself.
                   for (; !rs.atEnd(); rs.moveNext()) {
                   }
               }),
               QString());
    } else if (phase == QStringLiteral("table")) {
        report("all documents: export", measure([&] {
                   // The count is part of the measured time, since ExportRecordset needs the
                   // number of rows before it starts.
                   RowStream counted(&db);
                   counted.open(QStringLiteral("select count(*) from 收文登记表"));
                   const int n = counted.value(0).toInt();
                   counted.moveNext();
                   RowStream rs(&db);
                   rs.open(kDocumentsQuery);
                   XlsxSheet sheet;
                   ExportProgress progress;
                   sheet.open(out);
                   ExportRecordset(rs, n, sheet, progress);
                   sheet.close();
               }),
               out);
    } else if (phase == QStringLiteral("table-alone")) {
        // Read before measuring begins, so the database time stays out of the figure.
        const std::vector<PlainRow> cells = tableCells(db);
        report("all documents: libxlsxwriter alone", measure([&] { writeAlone(cells, out, 0); }), out);
    } else {
        // Both list phases come here, and the grid is loaded before either measure starts.
        Grid grid;
        grid.resize(1064, 376);
        QLabel status;
        ListRequest list;
        list.view = ListView::AllDocuments;
        list.direction = QStringLiteral("ASC");
        ListLoader::load(list, {QStringLiteral("登记号"), QStringLiteral("来文标题"), QStringLiteral("来文时间"), {}, {}},
                         db, &grid, &status);
        if (phase == QStringLiteral("list")) {
            report(qPrintable(QStringLiteral("list of %1 rows: export").arg(grid.grid()->rowCount())), measure([&] {
                       XlsxSheet sheet;
                       ExportProgress progress;
                       sheet.open(out);
                       // As the program exports the list: read again through its statement.
                       const auto rows = listRows(db, list);
                       QString unreadable;
                       rows->open(&unreadable);
                       ExportGrid(*rows, sheet, progress);
                       sheet.close();
                   }),
                   out);
        } else {
            // Taken from the loaded grid, again outside the measure; the 1 below leaves the
            // sheet's first row empty.
            const std::vector<PlainRow> cells = gridCells(*grid.grid());
            report("list: libxlsxwriter alone", measure([&] { writeAlone(cells, out, 1); }), out);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which picks the platform then. The list
    // phases create widgets, and this lets them run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The child's form: --phase, the phase's name, the program folder.
    if (argc == 4 && QByteArray(argv[1]) == "--phase") {
        Paths::setProgramFolder(QString::fromLocal8Bit(argv[3]));
        RegisterLocation::use();
        Connection db;
        if (!RecordStore::connect(db))
            return 1;
        return runPhase(QString::fromLatin1(argv[2]), db, QString::fromLocal8Bit(argv[3]) + QStringLiteral("/out.xlsx"));
    }
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Removes its own folder when main returns, so it has to outlive the child processes.
    QTemporaryDir dir;
    // Given a folder, the register is written there and kept (to try the export by hand).
    const QString programFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.path();
    QDir(programFolder).mkpath(QStringLiteral("data"));
    Paths::setProgramFolder(programFolder);
    RegisterLocation::use();
    {
        // The inner scope destroys this connection before the first child opens the same database.
        Connection db;
        if (!ShippedDatabase::create(Paths::databaseFile(), Settings::databasePassword()) || !RecordStore::connect(db) ||
            !generate(db, documents, 3)) {
            std::fprintf(stderr, "could not generate the register\n");
            return 1;
        }
    }
    std::printf("register: %d documents\n", documents);
    // When the output goes to a pipe or file it is buffered; without the flush the children's
    // lines could come out ahead of this one.
    std::fflush(stdout);
    for (const char *phase : {"read", "table", "table-alone", "list", "list-alone"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--phase"), QString::fromLatin1(phase), programFolder});
        // -1 lifts QProcess's default limit of 30 seconds, which a large register could exceed.
        p.waitForFinished(-1);
    }
    // Removed from a kept folder too; only the register stays there.
    QFile::remove(programFolder + QStringLiteral("/out.xlsx"));
    // Printed for the reader to compare: no figure is checked here, and the exit code doesn't
    // depend on them.
    std::printf("targets: export within 2 x libxlsxwriter alone, memory growth under 50 MB\n");
    return 0;
}
