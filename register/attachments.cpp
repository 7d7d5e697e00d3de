#include "register/attachments.h"

#include "platform/paths.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/sql_text.h"
#include "session/session.h"
#include "tables/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kChooseFirst = QStringLiteral("请先选择要上传的文件！");
const QString kUploaded = QStringLiteral("上传成功，请保存所登记的信息！");
const QString kUploadFailed = QStringLiteral("文件上传失败！");
const QString kNoAttachment = QStringLiteral("当前记录没上传过对应的文件！");
const QString kFolderPrefix = QStringLiteral("\\file\\");

QString canonicalAttachmentFolder()
{
    return QFileInfo(Paths::attachmentFolder()).canonicalFilePath();
}

// A file name that stays in file/ itself: no separator, no step up.
bool staysInFolder(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

// Copies `source` over `target` so that a failed copy leaves an existing target as it was.
bool copyReplacing(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(target))
        return QFile::copy(source, target);
    const QString part = target + QStringLiteral(".upload");
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    if (!QFile::remove(target) || !QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QString Attachments::extensionOf(const QString &sourcePath)
{
    const int dot = sourcePath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : sourcePath.mid(dot);
}

QString Attachments::storedPathFor(const QString &number, const QString &reference, const QString &extension)
{
    return kFolderPrefix + number + QLatin1Char('-') + reference + extension;
}

QString Attachments::diskPathOf(const QString &storedPath)
{
    if (!storedPath.startsWith(kFolderPrefix))
        return QString();
    const QString folder = canonicalAttachmentFolder();
    if (folder.isEmpty())
        return QString();
    // Stored paths of older registrations may name a subfolder of file/; no part may
    // step out of it.
    QString relative = storedPath.mid(kFolderPrefix.size());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..") || part.contains(QChar(0)))
            return QString();
    const QString path = folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // A link inside file/ that points elsewhere does not count as inside.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(folder + QLatin1Char('/')))
        return QString();
    return path;
}

QString Attachments::choose()
{
    return services().chooseOpenFile(QStringLiteral("选择文件"), QString());
}

bool Attachments::upload(const QString &sourcePath, const QString &number, const QString &reference)
{
    if (sourcePath.isEmpty()) {
        services().inform(kChooseFirst);
        return false;
    }
    const QString name = number + QLatin1Char('-') + reference + extensionOf(sourcePath);
    const QString folder = canonicalAttachmentFolder();
    const QFileInfo source(sourcePath);
    bool ok = staysInFolder(name) && !folder.isEmpty() && QFileInfo(folder).isDir() && source.isFile();
    if (ok) {
        const QString target = folder + QLatin1Char('/') + name;
        // The very file already in place (the edit window shows it): nothing to copy.
        const bool inPlace = source.canonicalFilePath() == QFileInfo(target).canonicalFilePath();
        ok = inPlace || copyReplacing(sourcePath, target);
    }
    if (!ok) {
        services().inform(kUploadFailed);
        return false;
    }
    pending_ = kFolderPrefix + name;
    services().inform(kUploaded);
    return true;
}

void Attachments::renumber(const QString &oldNumber, const QString &newNumber)
{
    const QString oldStart = kFolderPrefix + oldNumber + QLatin1Char('-');
    if (!pending_.startsWith(oldStart))
        return;
    const QString renamed = kFolderPrefix + newNumber + pending_.mid(oldStart.size() - 1);
    const QString from = diskPathOf(pending_);
    const QString to = diskPathOf(renamed);
    if (from.isEmpty() || to.isEmpty() || QFileInfo::exists(to) || !QFile::rename(from, to))
        return;
    pending_ = renamed;
}

void Attachments::open(const QString &storedPath)
{
    if (storedPath.isEmpty()) {
        services().inform(kNoAttachment);
        return;
    }
    const QString file = diskPathOf(storedPath);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        services().inform(QStringLiteral("当前记录对应的文件路径为：") + storedPath +
                          QStringLiteral("，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！"));
        return;
    }
    services().openWithAssociated(file);
}

void Attachments::openForDocument(Recordset &recordset, const QString &number)
{
    const QString stored = Documents::find(recordset, number) ? recordset.text("存放路径") : QString();
    recordset.close();
    open(stored);
}

void Attachments::openForCurrentDocument()
{
    Connection connection;
    if (!RecordStore::connect(connection)) {
        services().inform(WindowParts::connectionFailedText());
        return;
    }
    Recordset recordset;
    recordset.bind(&connection);
    openForDocument(recordset, session().CurrentDocument);
}
