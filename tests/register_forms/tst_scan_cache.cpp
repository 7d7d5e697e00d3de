// The user's cache of scans kept on a server, against a register that fails in every
// way it can while a scan is read: nothing half written is ever left in the cache or
// handed to the desktop, and each failure is told once.
#include "records/scan_store.h"
#include "records/sha256.h"
#include "register/scan_cache.h"
#include "session/session.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

namespace {

// A register keeping one file in memory, which can be told to fail as a server would.
class MemoryStore : public records::ScanStore {
public:
    QByteArray bytes;
    QByteArray keptSha;         // what is kept beside the bytes; their own hash unless set
    int failAfterPieces = -1;   // the connection goes after this many pieces
    bool findFails = false;

    bool put(const QString &, QIODevice &, const QString &) override { return false; }
    bool move(const QString &, const QString &) override { return false; }
    bool copy(const QString &, const QString &, const QString &) override { return false; }
    bool remove(const QString &) override { return false; }
    Found find(const QString &key, records::StoredScan *scan) override
    {
        if (findFails)
            return Found::Failed;
        if (key != kKey)
            return Found::No;
        if (scan)
            *scan = kept();
        return Found::Yes;
    }
    Found read(const QString &key, records::StoredScan *scan, const std::function<bool(const QByteArray &)> &piece) override
    {
        const Found found = find(key, scan);
        if (found != Found::Yes)
            return found;
        for (int at = 0, n = 0; at < bytes.size(); at += kPiece, ++n) {
            if (n == failAfterPieces)
                return Found::Failed;
            if (!piece(bytes.mid(at, kPiece)))
                return Found::Failed;
        }
        return Found::Yes;
    }
    QString lastError() const override { return QStringLiteral("server closed the connection unexpectedly"); }

    static inline const QString kKey = QStringLiteral("\\file\\202600001-R.pdf");
    static constexpr int kPiece = 1 << 20;

private:
    records::StoredScan kept() const
    {
        records::StoredScan s;
        s.size = bytes.size();
        Sha256 sha;
        sha.add(bytes);
        s.sha256 = keptSha.isEmpty() ? sha.hex() : keptSha;
        return s;
    }
};

} // namespace

class ScanCacheTest : public QObject {
    Q_OBJECT

private slots:
    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<int>("failAfterPieces");
        QTest::addColumn<QByteArray>("keptSha");
        QTest::addColumn<bool>("findFails");
        QTest::addColumn<QString>("told"); // words of the one message
        QTest::newRow("server gone after two pieces") << 2 << QByteArray() << false << "从服务器读取文件";
        QTest::newRow("server gone before the first piece") << 0 << QByteArray() << false << "从服务器读取文件";
        QTest::newRow("server gone before the file is found") << -1 << QByteArray() << true << "从服务器读取文件";
        QTest::newRow("bytes that do not match their checksum") << -1 << QByteArray(64, 'a') << false << "校验值不一致";
    }
    void failuresLeaveNothingBehind()
    {
        QFETCH(int, failAfterPieces);
        QFETCH(QByteArray, keptSha);
        QFETCH(bool, findFails);
        QFETCH(QString, told);
        FakeServices services;
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        MemoryStore store;
        store.bytes = QByteArray(MemoryStore::kPiece * 3 + 17, 'x');
        store.failAfterPieces = failAfterPieces;
        store.keptSha = keptSha;
        store.findFails = findFails;
        QCOMPARE(ScanCache::open(store, MemoryStore::kKey), ScanCache::Opened::Failed);
        QCOMPARE(services.messages.size(), 1);
        QVERIFY2(services.messages[0].text.contains(told), qPrintable(services.messages[0].text));
        QVERIFY(services.opened.isEmpty());
        QCOMPARE(filesBelow(cache.path()), QStringList());

        // The register well again: the scan opens, whole.
        store.failAfterPieces = -1;
        store.keptSha.clear();
        store.findFails = false;
        services.messages.clear();
        QCOMPARE(ScanCache::open(store, MemoryStore::kKey), ScanCache::Opened::Yes);
        QCOMPARE(services.opened.size(), 1);
        QVERIFY(fileBytes(services.opened[0]) == store.bytes);
        QCOMPARE(filesBelow(cache.path()), QStringList{QDir(cache.path()).relativeFilePath(services.opened[0])});
        qunsetenv("XDG_CACHE_HOME");
    }

    // A stored path the register keeps nothing under, or one that would leave the cache
    // folder, is a missing file for the caller to name.
    void missing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing kept under it") << "\\file\\202600002-R.pdf";
        QTest::newRow("steps out of the folder") << "\\file\\..\\..\\.bashrc";
        QTest::newRow("not under file") << "\\data\\sw.mdb";
    }
    void missing()
    {
        QFETCH(QString, stored);
        FakeServices services;
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        MemoryStore store;
        store.bytes = "scan";
        QCOMPARE(ScanCache::open(store, stored), ScanCache::Opened::Missing);
        QVERIFY(services.messages.isEmpty());
        QVERIFY(services.opened.isEmpty());
        QCOMPARE(filesBelow(cache.path()), QStringList());
        qunsetenv("XDG_CACHE_HOME");
    }
};

QTEST_MAIN(ScanCacheTest)
#include "tst_scan_cache.moc"
