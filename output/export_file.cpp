/*
 * Picks the name an export gets and carries the workbook from a reserved hidden file to that name.
 * begin() fixes subject, folder and time and creates the file, the caller writes into it, and
 * finish() renames it. A non-empty temp_ means a temporary file is still held, which abandon() or
 * the destructor then removes.
 */
#include "output/export_file.h"

#include "platform/services.h"
#include "records/text/date_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace ExportFile {

namespace {
constexpr int kAttempts = 1000;
}

QString folder()
{
    const QString documents = services().documentsFolder();
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString freePath(const QString &folder, const QString &what, const QDateTime &when)
{
    const QString day = DateText::toText(QDateTime(when.date(), QTime(0, 0)));
    const QString stem = QStringLiteral("%1/%2_%3_%4").arg(folder, what, day, when.toString(QStringLiteral("HHmmss")));
    QString path = stem + QStringLiteral(".xlsx");
    // Numbering starts at 2, since the plain name counts as the first. The last name tried is
    // returned even if taken; finish() then sees its rename fail.
    for (int n = 2; QFileInfo::exists(path) && n < kAttempts; ++n)
        path = stem + QStringLiteral("(%1).xlsx").arg(n);
    return path;
}

Pending::~Pending() { abandon(); }

bool Pending::begin(const QString &what)
{
    what_ = what;
    folder_ = folder();
    // Taken once, so every attempt in finish() carries the same time.
    when_ = services().now();
    for (int i = 0; i < kAttempts; ++i) {
        const QString candidate = QStringLiteral("%1/.%2_%3.part").arg(folder_, what_).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile f(candidate);
        // NewOnly refuses an existing file, so checking and reserving the name are one step.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temp_ = candidate;
            return true;
        }
        error_ = f.errorString();
        if (!QFileInfo::exists(candidate)) // not a name taken by chance: the folder refuses
            break;
    }
    return false;
}

QString Pending::finish()
{
    // The rename never replaces a file: a name taken meanwhile moves on to the next.
    for (int i = 0; i < kAttempts && !temp_.isEmpty(); ++i) {
        const QString path = freePath(folder_, what_, when_);
        QFile written(temp_);
        if (written.rename(path)) {
            temp_.clear();
            return path;
        }
        error_ = written.errorString();
        // With nothing at that path, a taken name was not the cause, and another name would fail
        // too.
        if (!QFileInfo::exists(path))
            break;
    }
    abandon();
    return {};
}

void Pending::abandon()
{
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    temp_.clear();
}

} // namespace ExportFile
