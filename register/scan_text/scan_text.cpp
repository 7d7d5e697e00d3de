/*
 * Runs the reader program as a child process and builds a Result from its answer. read() checks
 * the path and size, starts the child and takes page frames until the end frame; the text counts
 * only if that frame arrives and the child then exits with 0. tidied() is applied by the child
 * before a page is sent, so read() only joins the pages. endReadings() shares no state with
 * read(): it finds the children through /proc.
 */
#include "register/scan_text/scan_text.h"

#include "register/scan_text/scan_wire.h"
#include "records/isolation/child_process.h"
#include "records/isolation/wire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace ScanText {

namespace {

// Surrogates count as Chinese because a QString holds the rarer ideographs as pairs of them. CJK
// punctuation and full-width forms count too, so a blank after "，" is dropped.
bool isChinese(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || c.isHighSurrogate() || c.isLowSurrogate();
}

// The parent's id in /proc/<pid>/stat: the second field after the command's ")".
pid_t parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command may itself hold blanks or ")", so the split starts after the last ")": "12 (a b)
    // S 7 1" gives "S", "7", "1", and 7 is the parent.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields[1].toLong()) : -1;
}

} // namespace

void endReadings()
{
    const QString reader = QString::fromLatin1(ScanWire::kProgram);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (pid.toInt() > 0 && parentOf(pid) == getpid() &&
            QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"))).fileName() == reader)
            ::kill(pid.toInt(), SIGKILL);
}

QString tidied(const QString &recognised)
{
    QString out;
    out.reserve(recognised.size());
    for (int i = 0; i < recognised.size();) {
        if (!recognised[i].isSpace()) {
            out += recognised[i++];
            continue;
        }
        int end = i;
        bool lineBreak = false;
        for (; end < recognised.size() && recognised[end].isSpace(); ++end)
            lineBreak = lineBreak || recognised[end] == QLatin1Char('\n');
        const bool atEdge = out.isEmpty() || end == recognised.size();
        // One Chinese neighbour is enough to drop the blanks: "收 文\n号 A  B" becomes "收文号A B".
        const bool besideChinese = !atEdge && (isChinese(out.back()) || isChinese(recognised[end]));
        if (!atEdge && !besideChinese)
            out += lineBreak ? QLatin1Char('\n') : QLatin1Char(' ');
        i = end;
    }
    return out;
}

Result read(const QString &path)
{
    Result r;
    const QFileInfo file(path);
    if (!file.isFile())
        return r;
    if (file.size() > kLargestFile) {
        r.outcome = Outcome::TooLarge;
        return r;
    }
    Isolation::ChildProcess child;
    if (!child.start(QString::fromLatin1(ScanWire::kProgram), {path}))
        return r;
    Wire::In in(child);
    for (;;) {
        quint8 kind = 0;
        if (!in.byte(&kind))
            break;
        if (kind == ScanWire::kPage) {
            QString page;
            qint64 recognised = 0;
            if (!in.number(&recognised) || !in.text(&page) || r.text.size() + page.size() > kMostText + 1)
                break;
            // An empty page adds no line break but is still counted.
            r.text += (r.text.isEmpty() || page.isEmpty() ? QString() : QStringLiteral("\n")) + page;
            ++r.pages;
            r.recognisedPages += recognised != 0;
            continue;
        }
        qint64 code = 0, cut = 0;
        if (kind != ScanWire::kEnd || !in.number(&code) || !in.number(&cut) || code < 0 ||
            code > qint64(Outcome::NoRecogniser))
            break;
        child.finish();
        if (child.ended() != Isolation::ChildProcess::Ended::Exited || child.exitCode() != 0)
            break;
        r.outcome = Outcome(code);
        r.cut = cut != 0;
        // Pages may have arrived before the child gave up, for example on a damaged third page;
        // their text is not kept.
        if (r.outcome != Outcome::Read)
            r.text.clear();
        return r;
    }
    child.finish();
    return Result{};
}

} // namespace ScanText
