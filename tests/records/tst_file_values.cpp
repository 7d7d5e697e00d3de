// Values written to the database file and read back: the engine behind the windows and
// the whole-file handle of backup and restore store every kind of value alike.
#include "records/file/file_handle.h"
#include "records/file/sqlcipher_engine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Used for createFile, for both writers and for the reader, because a file made under one key has
// to be opened under the same one.
const QString kPassword = QStringLiteral("12345678");

struct Stored {
    QString kind; // the engine's storage class: integer, real, text, blob, null
    QVariant value;
};

// Pairs each value with what SQLite's typeof() says about it, so a value that looks right but sits
// in another storage class is still noticed. Sorting by rowid returns the rows in the order they
// were inserted, which lets the caller match row i with case i.
QList<Stored> readBack(records::FileHandle &db)
{
    QList<Stored> out;
    db.forEachRow(QStringLiteral("SELECT typeof(v), v FROM t ORDER BY rowid"), [&out](const QVariantList &row) {
        out.append({row[0].toString(), row[1]});
        return true;
    });
    return out;
}

} // namespace

class FileValuesTest : public QObject {
    Q_OBJECT
private slots:
    void everyKindStoredAlikeByEngineAndHandle();
};

void FileValuesTest::everyKindStoredAlikeByEngineAndHandle()
{
    // The expected type counts as much as the value: uint 4000000000 is too large for a signed
    // 32-bit integer, so it must come back as a qint64. The largest quint64 does not fit SQLite's
    // signed 64-bit integer either and is expected as a real. Position matters too: 0.1 is the
    // tenth case and the scalar check below reads rowid 10, so a case inserted before it shifts
    // that number.
    const struct {
        const char *name;
        QVariant given;
        const char *kind;
        QVariant stored;
    } cases[] = {
        {"true", QVariant(true), "integer", QVariant::fromValue<qint64>(1)},
        {"false", QVariant(false), "integer", QVariant::fromValue<qint64>(0)},
        {"int", QVariant(int(-7)), "integer", QVariant::fromValue<qint64>(-7)},
        {"unsigned", QVariant(uint(4000000000u)), "integer", QVariant::fromValue<qint64>(4000000000LL)},
        {"short", QVariant::fromValue<short>(-3), "integer", QVariant::fromValue<qint64>(-3)},
        {"64-bit", QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()), "integer",
         QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min())},
        {"unsigned 64-bit", QVariant::fromValue<quint64>(42), "integer", QVariant::fromValue<qint64>(42)},
        {"unsigned 64-bit beyond signed", QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()), "real",
         QVariant(double(std::numeric_limits<quint64>::max()))},
        {"float", QVariant(1.5f), "real", QVariant(1.5)},
        {"double", QVariant(0.1), "real", QVariant(0.1)},
        {"text", QVariant(QStringLiteral("收文〔2026〕'1'号")), "text", QVariant(QStringLiteral("收文〔2026〕'1'号"))},
        {"empty text", QVariant(QString("")), "text", QVariant(QString(""))},
        {"bytes", QVariant(QByteArray("\0\1\2", 3)), "blob", QVariant(QByteArray("\0\1\2", 3))},
        {"null", QVariant(), "null", QVariant()},
    };
    QTemporaryDir dir;
    for (const char *writer : {"engine", "handle"}) {
        // A separate file for each writer keeps the row numbers starting at 1 in both.
        const QString path = dir.filePath(QString::fromLatin1(writer) + QStringLiteral(".db"));
        QVERIFY(records::SqlCipherEngine::createFile(path, kPassword));
        if (QByteArray(writer) == "engine") {
            records::SqlCipherEngine engine(path, kPassword);
            QVERIFY(engine.isOpen());
            // The column is declared without a type, so SQLite applies no conversion of its own
            // and typeof() reports the class in which the writer bound the value.
            QVERIFY(engine.run(QStringLiteral("CREATE TABLE t (v)")));
            for (const auto &c : cases)
                QVERIFY2(engine.run(QStringLiteral("INSERT INTO t VALUES (?)"), {c.given}), c.name);
        } else {
            records::FileHandle handle;
            QCOMPARE(handle.open(path, kPassword), records::FileHandle::Opened::Ok);
            QVERIFY(handle.exec(QStringLiteral("CREATE TABLE t (v)")));
            for (const auto &c : cases)
                QVERIFY2(handle.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {c.given}), c.name);
        }
        // The writing engine or handle went out of scope with its branch, so the values come from
        // the file through a new handle, the same kind of reader for both writers.
        records::FileHandle reader;
        QCOMPARE(reader.open(path, kPassword), records::FileHandle::Opened::Ok);
        const QList<Stored> stored = readBack(reader);
        // Checked before the loop, which uses the row number as an index into cases.
        QCOMPARE(stored.size(), int(std::size(cases)));
        for (int i = 0; i < stored.size(); ++i) {
            const QByteArray what = QByteArray(writer) + ": " + cases[i].name;
            QVERIFY2(stored[i].kind == QLatin1String(cases[i].kind), what + " stored as " + stored[i].kind.toUtf8());
            QVERIFY2(stored[i].value == cases[i].stored, what);
            // QVariant can compare numbers of different types as equal, so an int 1 would pass the
            // check above where a qint64 1 is expected. The type is therefore compared separately.
            QVERIFY2(stored[i].value.typeId() == cases[i].stored.typeId(), what);
        }
        // The single-value reader gives the same values as the row reader.
        QCOMPARE(reader.scalar(QStringLiteral("SELECT v FROM t WHERE rowid = 10")), QVariant(0.1));
    }
}

QTEST_MAIN(FileValuesTest)
#include "tst_file_values.moc"
