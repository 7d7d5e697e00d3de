#include "register/attachments.h"

#include "platform/paths.h"
#include "platform/services.h"
#include "platform/window_parts.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/scan_texts.h"
#include "register/scan_cache.h"
#include "tables/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString kChooseFirst = QStringLiteral("请先选择要上传的文件！");
const QString kUploaded = QStringLiteral("上传成功，请保存所登记的信息！");
const QString kUploadFailed = QStringLiteral("文件上传失败！");
const QString kNoAttachment = QStringLiteral("当前记录没上传过对应的文件！");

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

// Copies `source` into a new file of a unique name in `folder`; the new file's path,
// or empty when the copy failed (nothing is left behind then).
QString copyToOwnFile(const QString &source, const QString &folder)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QTemporaryFile out(folder + QStringLiteral("/.upload-XXXXXX"));
    out.setAutoRemove(false);
    if (!out.open())
        return {};
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    if (!ok) {
        out.remove();
        return {};
    }
    return out.fileName();
}

// The window's own copy of `source` in file/; empty when it could not be made (the
// folder missing, the source no file).
QString copyIntoFolder(const QString &source)
{
    const QString folder = canonicalAttachmentFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(source).isFile())
        return {};
    return copyToOwnFile(source, folder);
}

// The key the register keeps the window's own copy of `source` under; empty when it
// was not stored.
QString uploadedKey(records::ScanStore &store, const QString &source)
{
    const QString key = ScanCache::pendingKey();
    return ScanCache::upload(store, source, key) ? key : QString();
}

} // namespace

QString Attachments::extensionOf(const QString &sourcePath)
{
    const int dot = sourcePath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : sourcePath.mid(dot);
}

QString Attachments::storedPathFor(const QString &number, const QString &reference, const QString &extension)
{
    return Paths::kStoredFolder + number + QLatin1Char('-') + reference + extension;
}

QString Attachments::diskPathOf(const QString &storedPath)
{
    const QStringList parts = Paths::attachmentParts(storedPath);
    const QString folder = canonicalAttachmentFolder();
    if (parts.isEmpty() || folder.isEmpty())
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

bool Attachments::upload(const QString &sourcePath, const QString &number, const QString &reference,
                         Connection &connection)
{
    if (sourcePath.isEmpty()) {
        services().inform(kChooseFirst);
        return false;
    }
    const QString extension = extensionOf(sourcePath);
    const QString name = number + QLatin1Char('-') + reference + extension;
    records::ScanStore *store = connection.scans();
    QString copy;
    if (staysInFolder(name))
        copy = store ? uploadedKey(*store, sourcePath) : copyIntoFolder(sourcePath);
    if (copy.isEmpty()) {
        services().inform(kUploadFailed);
        return false;
    }
    // The window's earlier copy, never stored, is replaced.
    if (!pendingFile_.isEmpty())
        store ? store->remove(pendingFile_) : QFile::remove(pendingFile_);
    pendingFile_ = copy;
    reference_ = reference;
    extension_ = extension;
    pending_ = Paths::kStoredFolder + name;
    services().inform(kUploaded);
    return true;
}

void Attachments::clearPending()
{
    pending_.clear();
    pendingFile_.clear(); // the copy stays in file/, like every uploaded copy
}

QString Attachments::pathToStore(const QString &number, Connection &connection)
{
    if (pendingFile_.isEmpty())
        return pending_;
    QString stored = storedPathFor(number, reference_, extension_);
    for (int k = 2; Documents::attachmentNamedByAnother(connection, stored, number) && k < 1000; ++k)
        stored = storedPathFor(number, reference_ + QStringLiteral("(%1)").arg(k), extension_);
    return stored;
}

bool Attachments::place(const QString &storedPath, Connection &connection, const QString &number,
                        const QString &previous)
{
    if (pendingFile_.isEmpty())
        return true;
    // Only this document's own earlier file, or one no stored document names, can be
    // at the target (pathToStore saw to that, and the names begin with the 登记号 this
    // window now holds), so replacing it is safe; std::rename replaces atomically, as
    // the register's move does in one transaction.
    // The words read from what the path named before go with it, so the new file is
    // read: on a server in the move's transaction, on the file before the rename (one
    // that fails then only has the old file read again). A register without their table
    // yet has none to take.
    bool placed = false;
    if (records::ScanStore *store = connection.scans()) {
        placed = !Paths::attachmentParts(storedPath).isEmpty() && connection.begin();
        if (placed) {
            ScanTexts::forget(connection, storedPath);
            placed = store->move(pendingFile_, storedPath) ? connection.commit() : (connection.rollback(), false);
        }
    } else {
        const QString target = diskPathOf(storedPath);
        if (!target.isEmpty())
            ScanTexts::forget(connection, storedPath);
        placed = !target.isEmpty() && std::rename(QFile::encodeName(pendingFile_).constData(),
                                                  QFile::encodeName(target).constData()) == 0;
    }
    if (!placed) {
        Documents::setStoredPath(connection, number, previous);
        services().inform(kUploadFailed);
        return false;
    }
    pendingFile_.clear();
    pending_ = storedPath;
    return true;
}

void Attachments::open(Connection &connection, const QString &storedPath)
{
    if (storedPath.isEmpty()) {
        services().inform(kNoAttachment);
        return;
    }
    bool missing = false;
    if (records::ScanStore *store = connection.scans()) {
        missing = ScanCache::open(*store, storedPath) == ScanCache::Opened::Missing;
    } else {
        const QString file = diskPathOf(storedPath);
        missing = file.isEmpty() || !QFileInfo(file).isFile();
        if (!missing)
            services().openWithAssociated(file);
    }
    if (missing)
        services().inform(QStringLiteral("当前记录对应的文件路径为：") + storedPath +
                          QStringLiteral("，但在file文件夹中找不到对应的文件，请确认file文件夹中对应文件是否存在！"));
}

void Attachments::openForDocument(Connection &connection, const QString &number)
{
    const std::optional<Document> document = Documents::find(connection, number);
    open(connection, document ? document->storedPath() : QString());
}

void Attachments::openForDocument(const QString &number)
{
    Connection connection;
    if (!RecordStore::connect(connection)) {
        services().inform(WindowParts::connectionFailedText());
        return;
    }
    openForDocument(connection, number);
}
