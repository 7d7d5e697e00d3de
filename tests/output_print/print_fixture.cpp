/*
 * Turns print jobs into records that tests can compare, and reads finished PDFs back. Each job is
 * reduced to its named controls, detail query, row count and a numbered PDF; command-line tools
 * then recover text, barcodes and page count from such files. PrintFolder has to be constructed
 * before the database helpers are called, because it writes the list register they query.
 */
#include "tests/output_print/print_fixture.h"

#include "output/report/report_engine.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tests/support/register_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

PrintedJob PrintingServices::keep(PrintJob &job)
{
    // The reference cast throws std::bad_cast for any job that is not a ReportEngine, so no null
    // check follows.
    auto &engine = dynamic_cast<ReportEngine &>(job);
    PrintedJob kept;
    kept.name = engine.jobName();
    for (const Report::Control &c : engine.templ().controls)
        if (!c.name.isEmpty()) {
            kept.texts[c.name] = c.text;
            kept.visible[c.name] = c.visible;
        }
    kept.query = engine.detailQuery();
    // Without a detail section the count keeps its -1, which stays distinct from a section with 0
    // rows.
    if (engine.templ().detail.present)
        kept.detailRows = engine.detailRowCount();
    // Previews and direct prints share the counter: a preview then a direct print give job1.pdf
    // and job2.pdf.
    kept.pdf = QStringLiteral("%1/job%2.pdf").arg(pdfFolder_).arg(++count_);
    // An empty path records that the PDF could not be written.
    if (!engine.writePdf(kept.pdf))
        kept.pdf.clear();
    return kept;
}

PrintFolder::PrintFolder()
{
    // QFile::copy creates no folders, so report has to exist first.
    QDir(path()).mkpath(QStringLiteral("report"));
    for (const QString &file : QDir(QStringLiteral(TEMPLATE_DIR)).entryList({QStringLiteral("*.grf")}))
        QFile::copy(QStringLiteral(TEMPLATE_DIR "/") + file, templatePath(file));
    Connection db;
    RecordStore::connect(db);
    writeListFixture(db);
}

QString PrintFolder::templatePath(const QString &file) const { return path() + QStringLiteral("/report/") + file; }

void setDocumentField(const QString &number, const QString &field, const QVariant &value)
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表 where 登记号='%1'").arg(number));
    rs.setValue(field, value);
    rs.update();
}

QString storedData()
{
    Connection db;
    RecordStore::connect(db);
    Recordset rs;
    rs.bind(&db);
    QString all;
    for (const QString &q : {QStringLiteral("select * from 收文登记表"), QStringLiteral("select * from 传阅登记表"),
                             QStringLiteral("select * from 报表信息")}) {
        // The bar after each value keeps neighbours apart: 1 and 23 give 1|23|, while 12 and 3
        // give 12|3|.
        rs.open(q);
        for (rs.moveFirst(); !rs.atEnd(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                all += rs.value(i).toString() + QLatin1Char('|');
    }
    return all;
}

namespace {
// A program that cannot start yields an empty string, which callers pass on as no text, no barcode
// or 0 pages.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString &pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

QString barcodesOnFirstPage(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    // With -singlefile the image is named without a page number, so job1.pdf gives exactly
    // job1.pdf-page.png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), prefix + QStringLiteral(".png")}).trimmed();
}

int pdfPageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}
