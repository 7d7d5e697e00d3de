#include "register/scan_cache.h"

#include "platform/paths.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "records/scan_store.h"
#include "records/sha256.h"
#include "session/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QUuid>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ScanCache {

namespace {

// Not the Parts' own words: these failures only exist where the scans are on a server.
QString cannotWrite(const QString &folder)
{
    return QStringLiteral("无法写入缓存文件夹“") + QDir::toNativeSeparators(folder) +
           QStringLiteral("”，文件未能打开。请检查该文件夹的权限和磁盘空间。");
}
QString notRead(const QString &storedPath)
{
    return QStringLiteral("从服务器读取文件") + storedPath + QStringLiteral("失败，文件未能打开。请检查与服务器的连接后再试。");
}
QString doesNotMatch(const QString &storedPath)
{
    return QStringLiteral("服务器上的文件") + storedPath +
           QStringLiteral("与上传时记录的大小或校验值不一致，文件可能已损坏，未打开该文件。");
}

bool matches(const QString &path, const records::StoredScan &scan)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == scan.size && Sha256::ofFile(path) == scan.sha256;
}

// Writes pieces to a file on a thread of its own, so that the writing goes on beside
// the reading and the checksum; at most a few pieces wait, so memory stays flat.
class BackgroundWriter {
public:
    explicit BackgroundWriter(QFileDevice &file) : file_(file), thread_([this] { run(); }) {}
    ~BackgroundWriter() { finish(); }

    // False once a piece could not be written.
    bool push(const QByteArray &piece)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting || failed_; });
        if (failed_)
            return false;
        waiting_.push_back(QByteArray(piece.constData(), piece.size())); // the caller's bytes are only lent
        changed_.notify_all();
        return true;
    }
    // Waits for the last piece; true when every piece was written.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return !failed_ && file_.flush();
    }

private:
    static constexpr size_t kMostWaiting = 4;
    void run()
    {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return !waiting_.empty() || ended_; });
                if (waiting_.empty())
                    return;
                piece = std::move(waiting_.front());
                waiting_.pop_front();
                changed_.notify_all();
            }
            if (file_.write(piece) != piece.size()) {
                std::lock_guard<std::mutex> lock(mutex_);
                failed_ = true;
                waiting_.clear();
                changed_.notify_all();
                return;
            }
        }
    }

    QFileDevice &file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> waiting_;
    bool ended_ = false;
    bool failed_ = false;
    std::thread thread_;
};

// Reads the file kept under `storedPath` into `path`, through a file of its own beside
// it that takes the name only once its size and checksum are those `kept` says (no
// synchronising to disk: a cache lost in a crash is read again).
// What failed is told to `tell`.
Opened fetch(records::ScanStore &store, const QString &storedPath, const QString &path, records::StoredScan *kept,
             const std::function<void(const QString &)> &tell)
{
    const QString into = QFileInfo(path).path();
    QTemporaryFile part(into + QStringLiteral("/.part-XXXXXX"));
    if (!QDir().mkpath(into) || !part.open()) {
        tell(cannotWrite(into));
        return Opened::Failed;
    }
    Sha256 sha;
    qint64 size = 0;
    bool written = true;
    records::ScanStore::Found read;
    {
        BackgroundWriter writer(part);
        read = store.read(storedPath, kept, [&](const QByteArray &piece) {
            written = writer.push(piece);
            sha.add(piece);
            size += piece.size();
            return written;
        });
        written = writer.finish() && written;
    }
    if (!written) {
        tell(cannotWrite(into));
        return Opened::Failed;
    }
    if (read != records::ScanStore::Found::Yes) {
        if (read == records::ScanStore::Found::No)
            return Opened::Missing;
        tell(notRead(storedPath));
        return Opened::Failed;
    }
    if (size != kept->size || sha.hex() != kept->sha256) {
        tell(doesNotMatch(storedPath));
        return Opened::Failed;
    }
    part.close();
    // Replaces an older copy at once: a program that has it open keeps reading that one.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        tell(cannotWrite(into));
        return Opened::Failed;
    }
    part.setAutoRemove(false);
    return Opened::Yes;
}

} // namespace

QString folder()
{
    // One folder per register, named by where the register is, so two registers never
    // share cached files.
    const ServerSettings s = Settings::server();
    const QByteArray where = (s.host + QLatin1Char('\n') + s.port + QLatin1Char('\n') + s.database).toUtf8();
    Sha256 sha;
    sha.add(where);
    const QString name = QString::fromLatin1(sha.hex().left(16));
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/velmora/") + name;
}

QString pendingKey()
{
    return Paths::kStoredFolder + QStringLiteral(".upload-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool upload(records::ScanStore &store, const QString &sourcePath, const QString &key)
{
    QFile source(sourcePath);
    if (QFileInfo(sourcePath).isFile())
        return source.open(QIODevice::ReadOnly) && store.put(key, source, session().UserName);
    // The edit window shows a stored attachment as the register folder's file/ path,
    // which no disk of a workstation holds: uploading it again keeps the same file, as
    // a copy on the server.
    const QString stored = Paths::storedPathShownAt(sourcePath);
    return !Paths::attachmentParts(stored).isEmpty() && store.copy(stored, key, session().UserName);
}

Opened open(records::ScanStore &store, const QString &storedPath)
{
    const QStringList parts = Paths::attachmentParts(storedPath);
    records::StoredScan kept;
    const records::ScanStore::Found found = parts.isEmpty() ? records::ScanStore::Found::No : store.find(storedPath, &kept);
    if (found == records::ScanStore::Found::No)
        return Opened::Missing;
    if (found == records::ScanStore::Found::Failed) {
        services().inform(notRead(storedPath));
        return Opened::Failed;
    }
    const QString path = folder() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (!matches(path, kept)) {
        const Opened fetched = fetch(store, storedPath, path, &kept, [](const QString &why) { services().inform(why); });
        if (fetched != Opened::Yes)
            return fetched;
    }
    services().openWithAssociated(path);
    return Opened::Yes;
}

Opened copyInto(records::ScanStore &store, const QString &storedPath, const QString &path)
{
    records::StoredScan kept;
    const records::ScanStore::Found found = Paths::attachmentParts(storedPath).isEmpty()
                                                ? records::ScanStore::Found::No
                                                : store.find(storedPath, &kept);
    if (found != records::ScanStore::Found::Yes)
        return found == records::ScanStore::Found::No ? Opened::Missing : Opened::Failed;
    return fetch(store, storedPath, path, &kept, [](const QString &) {});
}

} // namespace ScanCache
