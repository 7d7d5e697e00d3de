#include "records/connection_text.h"

#include "records/connection.h"
#include "records/record_store.h"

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
    // The database password comes last and is taken to the end of the text, so a
    // password holding ";" stays whole.
    static const QString passwordKey = QStringLiteral("Jet OLEDB:Database Password=");
    const int passwordAt = text.indexOf(passwordKey, 0, Qt::CaseInsensitive);
    const QString pairs = passwordAt < 0 ? text : text.left(passwordAt);
    if (passwordAt >= 0)
        found.password = text.mid(passwordAt + passwordKey.size());
    for (const QString &piece : pairs.split(QLatin1Char(';'))) {
        const int eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1);
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            found.file = existingSpelling(QString(value).replace(QLatin1Char('\\'), QLatin1Char('/')));
            hasSource = !value.isEmpty();
        }
    }
    if (hasSource && parts)
        *parts = found;
    return hasSource;
}

bool connect(Connection &connection, const QString &text)
{
    Parts parts;
    return parse(text, &parts) && RecordStore::connectFile(connection, parts.file, parts.password);
}

} // namespace ConnectionText
