// The attached files a register on a server keeps beside its rows: stored whole or not
// at all (a source that fails, a caller's transaction rolled back, a server gone in
// the middle), read back in order from one state of the register, moved onto another
// stored path, kept apart for two workstations uploading at once, and laid out on a
// register of an earlier layout when its owner connects.
#include "records/connection.h"
#include "records/scan_store.h"
#include "tests/support/private_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QtTest>

#include <functional>

namespace {

using records::ScanStore;
using Found = records::ScanStore::Found;

constexpr int kPiece = 1 << 20;

QByteArray bytesOf(qint64 size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char(seed + i * 7 + (i >> 12));
    return b;
}

// A source that gives its bytes until `failAfter` have been read, then calls `then`
// (if any) and reports a read error, or, when it is not to `fail`, goes on.
class FailingSource : public QIODevice {
public:
    FailingSource(QByteArray bytes, qint64 failAfter, std::function<void()> then = {}, bool fail = true)
        : bytes_(std::move(bytes)), failAfter_(failAfter), then_(std::move(then)), fail_(fail)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return at_ >= bytes_.size(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (at_ >= failAfter_) {
            if (then_)
                std::exchange(then_, {})();
            if (fail_) {
                setErrorString(QStringLiteral("the disk went away"));
                return -1;
            }
        }
        const qint64 end = fail_ || at_ < failAfter_ ? qMin<qint64>(bytes_.size(), failAfter_) : bytes_.size();
        const qint64 n = qMin(max, end - at_);
        memcpy(data, bytes_.constData() + at_, n);
        at_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 failAfter_;
    qint64 at_ = 0;
    std::function<void()> then_;
    bool fail_;
};

bool put(ScanStore &store, const QString &key, const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return store.put(key, source, QStringLiteral("admin"));
}

// The bytes kept under `key`, as read back; "(none)" or "(failed)" otherwise.
QByteArray readBack(ScanStore &store, const QString &key, records::StoredScan *scan = nullptr)
{
    QByteArray all;
    const Found f = store.read(key, scan, [&](const QByteArray &piece) {
        all += piece;
        return true;
    });
    return f == Found::Yes ? all : f == Found::No ? QByteArray("(none)") : QByteArray("(failed)");
}

qint64 count(Connection &db, const QString &sql)
{
    auto st = db.engine()->prepare(sql);
    return st && st->step() ? st->value(0).toLongLong() : -1;
}

} // namespace

class ServerScansTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    int registers_ = 0;
    QString name_;

    // A new register on the server, connected as its owner.
    bool connectNew(Connection &db)
    {
        name_ = QStringLiteral("scans%1").arg(++registers_);
        return server_.createRegister(name_) && db.connectRegister(server_.settings(name_));
    }
    qint64 rowsKept(Connection &db)
    {
        return count(db, QStringLiteral("SELECT (SELECT count(*) FROM 收文附件) + (SELECT count(*) FROM 收文附件块)"));
    }

private slots:
    void initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

    void storedAndReadBack_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("pieces");
        QTest::newRow("empty file") << qint64(0) << 0;
        QTest::newRow("one byte") << qint64(1) << 1;
        QTest::newRow("one piece exactly") << qint64(kPiece) << 1;
        QTest::newRow("a byte past a piece") << qint64(kPiece + 1) << 2;
        QTest::newRow("three and a half pieces") << qint64(kPiece * 7 / 2) << 4;
    }
    void storedAndReadBack()
    {
        QFETCH(qint64, size);
        QFETCH(int, pieces);
        Connection db;
        QVERIFY(connectNew(db));
        ScanStore *store = db.scans();
        QVERIFY(store);
        const QByteArray bytes = bytesOf(size, 3);
        const QString key = QStringLiteral("\\file\\202600001-财〔2026〕3号.pdf");
        QVERIFY2(put(*store, key, bytes), qPrintable(store->lastError()));
        records::StoredScan found;
        QCOMPARE(store->find(key, &found), Found::Yes);
        QCOMPARE(found.size, size);
        QCOMPARE(found.sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM 收文附件块")), qint64(pieces));
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM 收文附件 WHERE 上传人 = 'admin' AND 上传时间 > now() - interval '1 hour'")),
                 qint64(1));
        QVERIFY(readBack(*store, key) == bytes);
        QCOMPARE(store->find(QStringLiteral("\\file\\other.pdf"), nullptr), Found::No);
        QCOMPARE(readBack(*store, QStringLiteral("\\file\\other.pdf")), QByteArray("(none)"));
        QVERIFY(!put(*store, key, "a second file under a key already taken"));
        QVERIFY(readBack(*store, key) == bytes);
    }

    // Nothing of a file is kept unless all of it is.
    void storedWholeOrNotAtAll()
    {
        Connection db;
        QVERIFY(connectNew(db));
        ScanStore &store = *db.scans();
        FailingSource broken(bytesOf(3 * kPiece, 1), 2 * kPiece + 5);
        QVERIFY(!store.put(QStringLiteral("\\file\\a.pdf"), broken, QStringLiteral("admin")));
        QVERIFY2(store.lastError().contains(QStringLiteral("the disk went away")), qPrintable(store.lastError()));
        QCOMPARE(rowsKept(db), qint64(0));

        // Inside a caller's transaction: a failed upload leaves the transaction usable,
        // and a rolled-back transaction keeps no file.
        QVERIFY(db.begin());
        QVERIFY(db.engine()->run(QStringLiteral("INSERT INTO 收文登记表 (登记号) VALUES ('202600001')")));
        FailingSource again(bytesOf(2 * kPiece, 2), kPiece + 1);
        QVERIFY(!store.put(QStringLiteral("\\file\\a.pdf"), again, QStringLiteral("admin")));
        QVERIFY(put(store, QStringLiteral("\\file\\b.pdf"), "kept with the row"));
        QVERIFY(db.commit());
        QCOMPARE(readBack(store, QStringLiteral("\\file\\b.pdf")), QByteArray("kept with the row"));
        QCOMPARE(store.find(QStringLiteral("\\file\\a.pdf"), nullptr), Found::No);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM 收文登记表")), qint64(1));

        QVERIFY(db.begin());
        QVERIFY(put(store, QStringLiteral("\\file\\c.pdf"), bytesOf(kPiece + 9, 4)));
        QVERIFY(db.rollback());
        QCOMPARE(store.find(QStringLiteral("\\file\\c.pdf"), nullptr), Found::No);
        QCOMPARE(rowsKept(db), qint64(2)); // b.pdf's row and its one piece
    }

    // The server goes away in the middle of an upload: the upload fails, and once the
    // server is back nothing of it is there; the connection works again.
    void serverGoneDuringUpload()
    {
        Connection db;
        QVERIFY(connectNew(db));
        ScanStore &store = *db.scans();
        QVERIFY(put(store, QStringLiteral("\\file\\before.pdf"), "stored before"));
        FailingSource source(bytesOf(3 * kPiece, 5), 2 * kPiece, [this] { server_.stop(); }, false);
        QVERIFY(!store.put(QStringLiteral("\\file\\during.pdf"), source, QStringLiteral("admin")));
        QCOMPARE(readBack(store, QStringLiteral("\\file\\before.pdf")), QByteArray("(failed)"));
        QVERIFY2(server_.start(), qPrintable(server_.error()));
        QCOMPARE(store.find(QStringLiteral("\\file\\during.pdf"), nullptr), Found::No);
        QCOMPARE(readBack(store, QStringLiteral("\\file\\before.pdf")), QByteArray("stored before"));
        QCOMPARE(rowsKept(db), qint64(2));
    }

    // The window's waiting copy takes its stored path at 保存, replacing the document's
    // earlier file whole; a key taken away leaves nothing behind.
    void movedAndRemoved()
    {
        Connection db;
        QVERIFY(connectNew(db));
        ScanStore &store = *db.scans();
        const QString stored = QStringLiteral("\\file\\202600001-R.pdf");
        QVERIFY(put(store, stored, bytesOf(2 * kPiece, 6)));
        QVERIFY(put(store, QStringLiteral("\\file\\.upload-1"), "the new scan"));
        QVERIFY2(store.move(QStringLiteral("\\file\\.upload-1"), stored), qPrintable(store.lastError()));
        QCOMPARE(readBack(store, stored), QByteArray("the new scan"));
        QCOMPARE(store.find(QStringLiteral("\\file\\.upload-1"), nullptr), Found::No);
        QCOMPARE(rowsKept(db), qint64(2));
        QVERIFY(!store.move(QStringLiteral("\\file\\.upload-gone"), QStringLiteral("\\file\\x.pdf")));
        QCOMPARE(readBack(store, stored), QByteArray("the new scan"));
        // A copy made on the server holds the same bytes and outlives the original.
        QVERIFY(store.copy(stored, QStringLiteral("\\file\\.upload-2"), QStringLiteral("张三")));
        QVERIFY(!store.copy(stored, QStringLiteral("\\file\\.upload-2"), QStringLiteral("张三")));
        QVERIFY(!store.copy(QStringLiteral("\\file\\gone.pdf"), QStringLiteral("\\file\\.upload-3"), QStringLiteral("张三")));
        QVERIFY(store.remove(stored));
        QCOMPARE(readBack(store, QStringLiteral("\\file\\.upload-2")), QByteArray("the new scan"));
        QVERIFY(store.remove(QStringLiteral("\\file\\.upload-2")));
        QCOMPARE(rowsKept(db), qint64(0));
    }

    // Another workstation replaces the file while this one reads it: the reading goes on
    // with the file as it was when it began, and its checksum is that file's.
    void readFromOneState()
    {
        Connection a, b;
        QVERIFY(connectNew(a));
        QVERIFY(b.connectRegister(server_.settings(name_)));
        const QString stored = QStringLiteral("\\file\\202600001-R.pdf");
        const QByteArray first = bytesOf(3 * kPiece, 7);
        QVERIFY(put(*a.scans(), stored, first));
        QVERIFY(put(*b.scans(), QStringLiteral("\\file\\.upload-b"), "B's replacement"));
        QByteArray all;
        bool replaced = false;
        records::StoredScan scan;
        const Found f = a.scans()->read(stored, &scan, [&](const QByteArray &piece) {
            if (!replaced)
                replaced = b.scans()->move(QStringLiteral("\\file\\.upload-b"), stored);
            all += piece;
            return true;
        });
        QCOMPARE(f, Found::Yes);
        QVERIFY(replaced);
        QVERIFY(all == first);
        QCOMPARE(scan.sha256, QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex());
        QCOMPARE(readBack(*a.scans(), stored), QByteArray("B's replacement"));

        // A reader that stops early fails, and the connection serves the next request.
        int pieces = 0;
        QVERIFY(put(*a.scans(), QStringLiteral("\\file\\long.pdf"), bytesOf(4 * kPiece, 8)));
        QCOMPARE(a.scans()->read(QStringLiteral("\\file\\long.pdf"), nullptr, [&](const QByteArray &) { return ++pieces < 2; }),
                 Found::Failed);
        QCOMPARE(pieces, 2);
        QCOMPARE(readBack(*a.scans(), stored), QByteArray("B's replacement"));
    }

    // Two workstations upload at the same moment: each keeps its own bytes.
    void uploadsAtTheSameMoment()
    {
        Connection a, b;
        QVERIFY(connectNew(a));
        QVERIFY(b.connectRegister(server_.settings(name_)));
        QVERIFY(a.begin());
        QVERIFY(put(*a.scans(), QStringLiteral("\\file\\.upload-a"), bytesOf(kPiece + 3, 9)));
        QVERIFY(put(*b.scans(), QStringLiteral("\\file\\.upload-b"), bytesOf(kPiece + 3, 10)));
        QVERIFY(a.commit());
        QVERIFY(readBack(*b.scans(), QStringLiteral("\\file\\.upload-a")) == bytesOf(kPiece + 3, 9));
        QVERIFY(readBack(*a.scans(), QStringLiteral("\\file\\.upload-b")) == bytesOf(kPiece + 3, 10));
    }

    // A register laid out before the files were kept on the server gets their tables
    // when its owner connects; they are the engine's, never listed as the register's.
    void olderRegisterGetsTheTables()
    {
        Connection db;
        QVERIFY(connectNew(db));
        QCOMPARE(db.tables().size(), 5);
        QVERIFY(db.engine()->run(QStringLiteral("DROP TABLE 收文附件块")));
        QVERIFY(db.engine()->run(QStringLiteral("DROP TABLE 收文附件")));
        db.close();
        QVERIFY(db.connectRegister(server_.settings(name_)));
        QVERIFY2(put(*db.scans(), QStringLiteral("\\file\\a.pdf"), "after the upgrade"), qPrintable(db.scans()->lastError()));
        QCOMPARE(readBack(*db.scans(), QStringLiteral("\\file\\a.pdf")), QByteArray("after the upgrade"));
        QCOMPARE(db.tables().size(), 5);
    }
};

QTEST_MAIN(ServerScansTest)
#include "tst_server_scans.moc"
