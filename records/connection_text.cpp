#include "records/connection_text.h"

#include "records/connection.h"

#include <QDir>
#include <QFileInfo>

namespace ConnectionText {

namespace {

// The stored spelling of the file name may differ in letter case from the file on
// disk ("sw.mdb" and "sw.MDB" name the same file).
QString existingSpelling(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return path;
}

} // namespace

bool parse(const QString &text, Parts *parts)
{
    Parts found;
    bool hasSource = false;
    for (const QString &piece : text.split(QLatin1Char(';'))) {
        const int eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1);
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            found.file = existingSpelling(QString(value).replace(QLatin1Char('\\'), QLatin1Char('/')));
            hasSource = !value.isEmpty();
        } else if (key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0) {
            found.password = value;
        }
    }
    if (hasSource && parts)
        *parts = found;
    return hasSource;
}

bool connect(Connection &connection, const QString &text)
{
    Parts parts;
    return parse(text, &parts) && connection.connect(parts.file, parts.password);
}

} // namespace ConnectionText
