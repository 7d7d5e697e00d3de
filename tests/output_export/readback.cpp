/*
 * Reads a finished workbook back through outside programs: xlsx2csv, a Python script and
 * LibreOffice. Each reader starts its program through run() and turns the text it produces into
 * rows, names or cells, with parseCsv() shared by the two CSV routes. A program that fails leads
 * to an empty result, not an error.
 */
#include "readback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Readback {

namespace {

// Failing to start, running over 120 seconds, crashing and a non-zero exit code all give an empty
// string, which callers cannot tell from a program that printed nothing.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Walks the text once; inside quotes, commas and line breaks belong to the field. A blank line
// becomes a row with one empty field.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one: "say ""hi""" is read as say "hi".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end; otherwise each pair would add an empty row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last line without a line end; after a final line end both are empty and no row is
    // added.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QList<QStringList> csvRows(const QString &xlsx, int sheet)
{
    return parseCsv(run(QStringLiteral("xlsx2csv"), {QStringLiteral("-s"), QString::number(sheet), xlsx}));
}

QStringList sheetNames(const QString &xlsx)
{
    // xlsx2csv -a prints "-------- N - name" before each worksheet.
    QStringList names;
    const QString all = run(QStringLiteral("xlsx2csv"), {QStringLiteral("-a"), xlsx});
    // Everything after the first " - " is the name, so "-------- 2 - a - b" gives "a - b".
    static const QRegularExpression heading(QStringLiteral("^-------- \\d+ - (.*)$"), QRegularExpression::MultilineOption);
    for (auto m = heading.globalMatch(all); m.hasNext();)
        names << m.next().captured(1).trimmed();
    return names;
}

QHash<QString, Cell> cells(const QString &xlsx)
{
    QHash<QString, Cell> out;
    const QString listing = run(QStringLiteral("python3"), {QStringLiteral(SHEET_CELLS_SCRIPT), xlsx});
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        // A line without exactly four tab-separated fields is skipped. Line breaks in the last
        // field arrive as a backslash and n, since a real one would split the line.
        if (f.size() == 4)
            out.insert(f[0], {f[1], f[2].toInt(), QString(f[3]).replace(QStringLiteral("\\n"), QStringLiteral("\n"))});
    }
    return out;
}

bool hasLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

QList<QStringList> libreOfficeRows(const QString &xlsx)
{
    QTemporaryDir out;
    QTemporaryDir profile; // a profile of its own, so a running office does not take the job
    // The result of run() is not used; a failed conversion shows as a missing CSV file below.
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
         QStringLiteral("--outdir"), out.path(), xlsx});
    // completeBaseName() drops only the last suffix: report.v2.xlsx is read from report.v2.csv.
    // Reading must finish before the temporary folder is removed on return.
    QFile f(out.path() + u'/' + QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(QString::fromUtf8(f.readAll()));
}

} // namespace Readback
