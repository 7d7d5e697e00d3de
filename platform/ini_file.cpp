/*
 * Handles the whole file as a list of lines for both calls. load() splits the text, find() locates
 * the key's line and the end of its section, then read() cuts the value out of that line, while
 * write() replaces or inserts a line and joins the list again. Nothing is kept between calls, so
 * each one works from the file as it is on disk at that moment.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace IniFile {

namespace {

struct Lines {
    QStringList lines;
    QString newline = QStringLiteral("\n");
};

// A missing file gives no lines, so read() finds no key and write() starts a new file with the
// section and the key.
Lines load(const QString &path)
{
    Lines l;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return l;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.contains(QLatin1String("\r\n")))
        l.newline = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    l.lines = text.split(QLatin1Char('\n'));
    if (!l.lines.isEmpty() && l.lines.last().isEmpty())
        l.lines.removeLast(); // the newline that ends the last line
    return l;
}

// The section a "[name]" line opens; empty for any other line.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    // "[ Main ]" opens "Main"; "[]" gives empty text and so counts as an ordinary line.
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2).trimmed() : QString();
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// The key of a "key=value" line; empty for any other line.
QString keyOf(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq <= 0 || isComment(line) ? QString() : line.left(eq).trimmed();
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The index of the key's line, and of the last line that belongs to the section
// (-1 when the section is missing).
struct Place {
    int keyLine = -1;
    int sectionEnd = -1;
};

Place find(const QStringList &lines, const QString &section, const QString &key)
{
    Place p;
    bool inside = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString opened = sectionOf(lines[i]);
        if (!opened.isEmpty()) {
            inside = same(opened, section);
            // When a section occurs twice, the first matching key line counts, while a new key
            // goes to the end of the later occurrence.
            if (inside)
                p.sectionEnd = i;
            continue;
        }
        if (!inside)
            continue;
        // Blank lines do not move the end. With "[a]", "x=1", "", "[b]" the end of a is index 1,
        // so write() inserts at 2, above the blank line.
        if (!lines[i].trimmed().isEmpty())
            p.sectionEnd = i;
        if (p.keyLine < 0 && same(keyOf(lines[i]), key))
            p.keyLine = i;
    }
    return p;
}

} // namespace

QString read(const QString &path, const QString &section, const QString &key, bool *found)
{
    const Lines l = load(path);
    const Place p = find(l.lines, section, key);
    if (found)
        *found = p.keyLine >= 0;
    if (p.keyLine < 0)
        return {};
    const QString &line = l.lines[p.keyLine];
    // Only the first "=" separates: "k=a=b" gives "a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    Lines l = load(path);
    const Place p = find(l.lines, section, key);
    const QString line = key + QLatin1Char('=') + value;
    if (p.keyLine >= 0)
        l.lines[p.keyLine] = line;
    else if (p.sectionEnd >= 0)
        l.lines.insert(p.sectionEnd + 1, line);
    else
        l.lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    // The text goes to a temporary file that replaces the old one in commit(), so a failed write
    // leaves the old file in place. An error in f.write() is remembered and makes commit() return
    // false.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((l.lines.join(l.newline) + l.newline).toUtf8());
    return f.commit();
}

} // namespace IniFile
