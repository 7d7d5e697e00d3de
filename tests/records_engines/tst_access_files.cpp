// Access files of Jet 4 and of Jet 3 (Access 97, text in code page 936): what the
// test writer writes is read back by mdbtools' own command-line tools (a reader we did
// not write), and by the records layer's Access source with every value exact: text
// plain and compressed, long values inline, in one long-value row and in a chain,
// Jet 3 rows past 256 bytes, dates before 1899-12-30 and with times, every column type
// with its type code. Files that are damaged, cut short, foreign, or hold
// what no Access writes are refused with their reason; none hangs or crashes.
#include "records/ado_types.h"
#include "records/copy/jet_header.h"
#include "records/copy/jet_source.h"
#include "records/copy/restore.h"
#include "records/schema.h"
#include "tests/support/access_register.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>


namespace {

using JetWriter::Type;
using JetWriter::Version;
using Problem = records::JetSource::Problem;

// The output of one of mdbtools' programs (text in UTF-8). mdbtools reads a Jet 3
// file's text in the code page its header names, unless the environment names another.
QString mdbTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MDB_JET3_CHARSET"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// mdb-export cuts a value at 200,000 bytes: a longer one is compared as far as it goes.
// (Its bytes are checked whole by the records layer's reader.)
bool sameAsExported(const QString &exported, const QString &expected)
{
    constexpr int kCut = 200000;
    const QByteArray e = expected.toUtf8(), x = exported.toUtf8();
    if (e.size() <= kCut)
        return x == e;
    return x.size() >= kCut - 4 && e.startsWith(x);
}

// mdb-export's CSV: fields separated by commas, texts in double quotes with inner
// quotes doubled; one row a line.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\n') {
            rows << (row << field), row.clear(), field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

// Every value of every row of `table`, as the Access source reads them.
QList<QVariantList> readAll(const records::JetSource &source, const QString &table, Problem *problem = nullptr)
{
    QList<QVariantList> rows;
    const auto r = source.rows(table);
    while (r && r->next()) {
        QVariantList row;
        for (int c = 0; c < r->columnCount(); ++c)
            row << r->value(c);
        rows << row;
    }
    if (problem)
        *problem = r ? r->problem() : Problem::Damaged;
    return rows;
}

QString pathIn(const QTemporaryDir &dir, const char *name) { return dir.filePath(QString::fromUtf8(name)); }

JetWriter::Options optionsFor(Version version, const QString &password = {})
{
    JetWriter::Options options;
    options.version = version;
    options.password = password;
    return options;
}

// Each version a row of the table being built.
void byVersion()
{
    QTest::addColumn<Version>("version");
    QTest::newRow("Jet 4") << Version::Jet4;
    QTest::newRow("Jet 3, code page 936") << Version::Jet3;
}

} // namespace

class AccessFilesTest : public QObject {
    Q_OBJECT
private slots:
    void writtenFileReadByMdbtools_data() { byVersion(); }
    void writtenFileReadByMdbtools();
    void readBackExactly_data() { byVersion(); }
    void readBackExactly();
    void everyColumnTypeAndItsCode_data() { byVersion(); }
    void everyColumnTypeAndItsCode();
    void textForms_data();
    void textForms();
    void jet3RowsPastOneByteOffsets_data();
    void jet3RowsPastOneByteOffsets();
    void jet3WriterRefuses_data();
    void jet3WriterRefuses();
    void encodedPagesAndPasswords_data() { byVersion(); }
    void encodedPagesAndPasswords();
    void badFiles_data();
    void badFiles();
    void tablesWithProperties_data();
    void tablesWithProperties();
    void readerThatCrashes();
};

// mdb-schema lists the tables and column types written; mdb-export gives every row
// back (its quirks aside: dates before 1900, values cut at 200,000 bytes, and empty
// text printed like null).
void AccessFilesTest::writtenFileReadByMdbtools()
{
    QFETCH(Version, version);
    QTemporaryDir dir;
    const QString file = pathIn(dir, "old.mdb");
    const AccessRegister::Size size{400, 2};
    QVERIFY(AccessRegister::write(file, size, optionsFor(version)));
    QCOMPARE(mdbTool(QStringLiteral("mdb-ver"), {file}).trimmed(), version == Version::Jet3 ? QStringLiteral("JET3") : QStringLiteral("JET4"));
    const QString schema = mdbTool(QStringLiteral("mdb-schema"), {file, QStringLiteral("access")});
    for (const JetWriter::Table &t : AccessRegister::tables(size)) {
        QVERIFY2(schema.contains(QStringLiteral("CREATE TABLE [%1]").arg(t.name)), qPrintable(schema));
        for (const JetWriter::Column &c : t.columns) {
            const QString kind = c.type == Type::Text ? QStringLiteral("Text (255)")
                                 : c.type == Type::Memo ? QStringLiteral("Memo/Hyperlink")
                                 : c.type == Type::Long ? QStringLiteral("Long Integer")
                                                        : QStringLiteral("DateTime");
            QVERIFY2(schema.contains(QStringLiteral("[%1]\t\t\t%2").arg(c.name, kind)), qPrintable(c.name));
        }
    }
    const QString dateForm = QStringLiteral("%Y-%m-%d %H:%M:%S");
    for (const JetWriter::Table &t : AccessRegister::tables(size)) {
        const QList<QStringList> rows =
            parseCsv(mdbTool(QStringLiteral("mdb-export"), {QStringLiteral("-D"), dateForm, QStringLiteral("-T"), dateForm, file, t.name}));
        QCOMPARE(rows.size(), t.rowCount + 1);
        QCOMPARE(rows[0].size(), t.columns.size());
        for (int r = 1; r < rows.size(); ++r) {
            const QVariantList expected = AccessRegister::storedRow(t.name, r - 1, size);
            for (int c = 0; c < expected.size(); ++c) {
                const QString e = expected[c].toString();
                if (t.columns[c].type == Type::DateTime && e < QStringLiteral("1900"))
                    continue; // mdb-export prints these as 1900-01-00
                QVERIFY2(sameAsExported(rows[r][c], e), qPrintable(QStringLiteral("%1 row %2 column %3: %4").arg(t.name).arg(r).arg(c).arg(rows[r][c].left(60))));
            }
        }
    }
}

void AccessFilesTest::readBackExactly()
{
    QFETCH(Version, version);
    QTemporaryDir dir;
    const QString file = pathIn(dir, "old.mdb");
    const AccessRegister::Size size{2000, 3};
    QVERIFY(AccessRegister::write(file, size, optionsFor(version)));
    QCOMPARE(JetHeader::read(file)->version, version == Version::Jet3 ? JetHeader::Version::Jet3 : JetHeader::Version::Jet4);
    records::JetSource source;
    QCOMPARE(source.open(file, QStringLiteral("any password")), Problem::None);
    QCOMPARE(source.tables(), (QStringList{Schema::kReportInfo, Schema::kCirculation, Schema::kSenderUnits,
                                          Schema::kDocuments, Schema::kUsers}));
    for (const QString &table : source.tables()) {
        Problem problem = Problem::Damaged;
        const auto rows = readAll(source, table, &problem);
        QCOMPARE(problem, Problem::None);
        QCOMPARE(rows.size(), AccessRegister::rowCount(table, size));
        for (int r = 0; r < rows.size(); ++r)
            QVERIFY2(rows[r] == AccessRegister::storedRow(table, r, size), qPrintable(QStringLiteral("%1 row %2").arg(table).arg(r)));
    }
    const auto documents = readAll(source, Schema::kDocuments);
    QCOMPARE(documents[0][2].toString(), QStringLiteral("0100-01-01 00:00:00"));
    QCOMPARE(documents[1][2].toString(), QStringLiteral("1899-12-30 00:00:00"));
    QCOMPARE(documents[2][2].toString(), QStringLiteral("1940-06-03 00:00:00"));
    QCOMPARE(documents[3][2].toString(), QStringLiteral("1899-12-29 06:00:00"));
    QCOMPARE(documents[4][2].toString(), QStringLiteral("2026-12-13 09:30:15"));
    QCOMPARE(documents[1][12].toString().size(), AccessRegister::kLongAbstract);
    QCOMPARE(documents[7][11].toString(), QStringLiteral("关于“7”的'通知'\"7\""));
    QCOMPARE(Restore::checkSource(file, QString(), QStringLiteral("35827146")).status, Restore::Status::Done);
}

// Access 97 has no scaled decimal: a Jet 3 table has every other type.
void AccessFilesTest::everyColumnTypeAndItsCode()
{
    QFETCH(Version, version);
    const int types = version == Version::Jet3 ? 11 : 12;
    QTemporaryDir dir;
    const QString file = pathIn(dir, "types.mdb");
    const QList<JetWriter::Column> columns = {
        {QStringLiteral("yes"), Type::YesNo},       {QStringLiteral("byte"), Type::Byte},
        {QStringLiteral("int16"), Type::Integer},   {QStringLiteral("long"), Type::Long},
        {QStringLiteral("money"), Type::Currency},  {QStringLiteral("single"), Type::Single},
        {QStringLiteral("double"), Type::Double},   {QStringLiteral("date"), Type::DateTime},
        {QStringLiteral("text"), Type::Text},       {QStringLiteral("memo"), Type::Memo},
        {QStringLiteral("ole"), Type::Ole},         {QStringLiteral("numeric"), Type::Numeric}};
    const QByteArray blob = QByteArray("\x00\x01\xff binary", 10).repeated(700); // one long-value row (Jet 3: a chain)
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0, 1), Qt::UTC);
    const QVariantList full = {true, 200, -300, -70000, 1234.5678, 0.5, 1e300, noon,
                               QStringLiteral("文"), QStringLiteral("长"), blob, -123456789.1234};
    QVERIFY(JetWriter::write(file, {JetWriter::table(QStringLiteral("t"), columns.first(types),
                                                     {full.first(types), QVariantList{false} + QVariantList(types - 1)})},
                             optionsFor(version)));
    records::JetSource source;
    QCOMPARE(source.open(file, QString()), Problem::None);
    QList<int> codes;
    for (const records::JetSource::Column &c : source.columns(QStringLiteral("t")))
        codes << c.type;
    QCOMPARE(codes, (QList<int>{11, 17, 2, 3, 6, 4, 5, 7, 202, 203, 205, 131}.first(types)));
    for (int code : codes) // the engine is told the same code
        QCOMPARE(AdoType::fromDeclaredType(AdoType::declaredType(code), QVariant()), code);
    const auto rows = readAll(source, QStringLiteral("t"));
    QCOMPARE(rows.size(), 2);
    const QVariantList expected = {qint64(1), qint64(200), qint64(-300), qint64(-70000), 1234.5678, 0.5, 1e300,
                                   QStringLiteral("2024-02-29 12:00:01"), QStringLiteral("文"), QStringLiteral("长"), blob, -123456789.1234};
    QCOMPARE(rows[0], expected.first(types));
    QCOMPARE(rows[1][0], QVariant(qint64(0))); // Yes/No is never null
    for (int c = 1; c < rows[1].size(); ++c)
        QVERIFY2(rows[1][c].isNull(), qPrintable(QString::number(c)));
}

void AccessFilesTest::textForms_data()
{
    QTest::addColumn<QVariant>("written"); // a QString, or the bytes as they are
    QTest::addColumn<bool>("memo");
    QTest::addColumn<QVariant>("read");    // null: refused as text invalid in its code page
    QTest::addColumn<Version>("version");
    const QString mixed = QStringLiteral("ABC〔中文〕def 'x' \"y\"");
    QTest::newRow("compressed, one-byte and two-byte runs") << QVariant(mixed) << false << QVariant(mixed) << Version::Jet4;
    QTest::newRow("plain UCS-2 (a character ending in 00)") << QVariant(QStringLiteral("一二三")) << false << QVariant(QStringLiteral("一二三")) << Version::Jet4;
    QTest::newRow("empty, not null") << QVariant(QStringLiteral("")) << false << QVariant(QStringLiteral("")) << Version::Jet4;
    QTest::newRow("a pair of surrogates") << QVariant(QStringLiteral("𠀀字")) << false << QVariant(QStringLiteral("𠀀字")) << Version::Jet4;
    QTest::newRow("memo kept in the row") << QVariant(QStringLiteral("短 memo")) << true << QVariant(QStringLiteral("短 memo")) << Version::Jet4;
    const QString oneRow = QString(QStringLiteral("中")).repeated(1500);
    QTest::newRow("memo in one long-value row") << QVariant(oneRow) << true << QVariant(oneRow) << Version::Jet4;
    const QString chain = QString(QStringLiteral("长篇〔〕")).repeated(20000);
    QTest::newRow("memo in a chain of rows") << QVariant(chain) << true << QVariant(chain) << Version::Jet4;
    QTest::newRow("half a character") << QVariant(QByteArray("\x41\x00\x42", 3)) << false << QVariant() << Version::Jet4;
    QTest::newRow("a lone surrogate") << QVariant(QByteArray("\x41\x00\x00\xd8", 4)) << false << QVariant() << Version::Jet4;
    QTest::newRow("compressed, cut in a two-byte run") << QVariant(QByteArray("\xff\xfe" "AB\x00\x2d", 6)) << false << QVariant() << Version::Jet4;
    QTest::newRow("memo with a lone surrogate") << QVariant(QByteArray("\x00\xdc", 2)) << true << QVariant() << Version::Jet4;
    // Jet 3: code page 936 bytes, never compressed; a long value the same in Jet 3 form.
    const QString chinese = QStringLiteral("收文〔2024〕“引号”‘单’'x' \"y\" – 「」 ABC");
    QTest::newRow("Jet 3: Chinese, quotes and ASCII") << QVariant(chinese) << false << QVariant(chinese) << Version::Jet3;
    QTest::newRow("Jet 3: empty, not null") << QVariant(QStringLiteral("")) << false << QVariant(QStringLiteral("")) << Version::Jet3;
    QTest::newRow("Jet 3: memo kept in the row") << QVariant(chinese) << true << QVariant(chinese) << Version::Jet3;
    const QString jet3Row = QString(QStringLiteral("中")).repeated(1000);
    QTest::newRow("Jet 3: memo in one long-value row") << QVariant(jet3Row) << true << QVariant(jet3Row) << Version::Jet3;
    QTest::newRow("Jet 3: memo in a chain of rows") << QVariant(chain) << true << QVariant(chain) << Version::Jet3;
    QTest::newRow("Jet 3: a lead byte without its trail") << QVariant(QByteArray("\xd6\xd0\x81", 3)) << false << QVariant() << Version::Jet3;
    QTest::newRow("Jet 3: a byte code page 936 lacks") << QVariant(QByteArray("A\xff", 2)) << false << QVariant() << Version::Jet3;
    QTest::newRow("Jet 3: memo with a bad trail byte") << QVariant(QByteArray("\xd6\x20", 2)) << true << QVariant() << Version::Jet3;
}

void AccessFilesTest::textForms()
{
    QFETCH(QVariant, written);
    QFETCH(bool, memo);
    QFETCH(QVariant, read);
    QFETCH(Version, version);
    QTemporaryDir dir;
    const QString file = pathIn(dir, "text.mdb");
    QVERIFY(JetWriter::write(file, {JetWriter::table(QStringLiteral("t"), {{QStringLiteral("v"), memo ? Type::Memo : Type::Text}},
                                                     {{written}, {QStringLiteral("next")}})},
                             optionsFor(version)));
    records::JetSource source;
    QCOMPARE(source.open(file, QString()), Problem::None);
    Problem problem = Problem::None;
    const auto rows = readAll(source, QStringLiteral("t"), &problem);
    if (read.isNull()) {
        QCOMPARE(problem, Problem::InvalidText);
        QCOMPARE(source.readAll(QStringLiteral("t")), Problem::InvalidText);
        return;
    }
    QCOMPARE(problem, Problem::None);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0].typeId(), int(QMetaType::QString));
    QCOMPARE(rows[0][0].toString(), read.toString());
    QVERIFY(!rows[0][0].toString().isNull());
}

// Jet 3 keeps a row's offsets in one byte each and reaches further through a jump
// table: rows of one Long and three texts whose lengths put the offsets and the end of
// the data on either side of each 256 bytes, read back by mdbtools and by the source.
void AccessFilesTest::jet3RowsPastOneByteOffsets_data()
{
    QTest::addColumn<QList<int>>("lengths"); // of the three texts, in bytes; -1 null
    QTest::newRow("under 256 bytes: no jump table") << QList<int>{10, 10, 10};
    QTest::newRow("data short of 256, its tail past it: a dummy jump") << QList<int>{100, 100, 47};
    QTest::newRow("the end of the data the first offset past 256") << QList<int>{100, 100, 100};
    QTest::newRow("a text starting past 256") << QList<int>{200, 100, 10};
    QTest::newRow("a text over 256 bytes: two jumps at one offset") << QList<int>{100, 600, 10};
    QTest::newRow("a null after a long text") << QList<int>{300, -1, 300};
    QTest::newRow("nearly a page") << QList<int>{600, 600, 600};
}

void AccessFilesTest::jet3RowsPastOneByteOffsets()
{
    QFETCH(QList<int>, lengths);
    auto text = [](int bytes, int seed) {
        QString s;
        for (int i = 0; i < bytes; ++i)
            s += QChar(u'a' + (i * 7 + seed) % 26);
        return bytes < 0 ? QVariant() : QVariant(s);
    };
    QList<QVariantList> rows;
    for (int r = 0; r < 3; ++r) // the same shape with other bytes, so a row read from another's offsets shows
        rows << QVariantList{r, text(lengths[0], r), text(lengths[1], r + 1), text(lengths[2], r + 2)};
    QTemporaryDir dir;
    const QString file = pathIn(dir, "rows.mdb");
    QVERIFY(JetWriter::write(file, {JetWriter::table(QStringLiteral("t"), {{QStringLiteral("n"), Type::Long}, {QStringLiteral("a"), Type::Text},
                                                                           {QStringLiteral("b"), Type::Text}, {QStringLiteral("c"), Type::Text}},
                                                     rows)},
                             optionsFor(Version::Jet3)));
    records::JetSource source;
    QCOMPARE(source.open(file, QString()), Problem::None);
    Problem problem = Problem::Damaged;
    const auto read = readAll(source, QStringLiteral("t"), &problem);
    QCOMPARE(problem, Problem::None);
    QCOMPARE(read.size(), rows.size());
    const QList<QStringList> exported = parseCsv(mdbTool(QStringLiteral("mdb-export"), {file, QStringLiteral("t")}));
    QCOMPARE(exported.size(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(read[r][0], QVariant(qint64(r)));
        for (int c = 1; c < 4; ++c) {
            QCOMPARE(read[r][c], rows[r][c]);
            QCOMPARE(exported[r + 1][c], rows[r][c].toString());
        }
    }
}

// What Access 97 cannot hold is refused by the writer, not written wrong; Jet 4 takes
// the same tables.
void AccessFilesTest::jet3WriterRefuses_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a text with a character code page 936 lacks") << "text";
    QTest::newRow("a memo with one") << "memo";
    QTest::newRow("a column name with one") << "name";
    QTest::newRow("a scaled decimal column") << "numeric";
    QTest::newRow("a password beyond Latin-1") << "password";
}

void AccessFilesTest::jet3WriterRefuses()
{
    QFETCH(QString, what);
    QList<JetWriter::Column> columns{{QStringLiteral("名称"), Type::Text}, {QStringLiteral("说明"), Type::Memo}};
    QVariantList row{QStringLiteral("收文〔2024〕"), QStringLiteral("“摘要”")};
    JetWriter::Options options;
    if (what == QLatin1String("text"))
        row[0] = QStringLiteral("𠀀字");
    if (what == QLatin1String("memo"))
        row[1] = QStringLiteral("摘要 🙂");
    if (what == QLatin1String("name"))
        columns[0].name = QStringLiteral("名称🙂");
    if (what == QLatin1String("numeric")) {
        columns << JetWriter::Column{QStringLiteral("金额"), Type::Numeric};
        row << 12.5;
    }
    if (what == QLatin1String("password"))
        options.password = QStringLiteral("密码");
    QTemporaryDir dir;
    const QList<JetWriter::Table> tables{JetWriter::table(QStringLiteral("t"), columns, {row})};
    QVERIFY(JetWriter::write(pathIn(dir, "jet4.mdb"), tables, options));
    options.version = Version::Jet3;
    QVERIFY(!JetWriter::write(pathIn(dir, "jet3.mdb"), tables, options));
}

// Pages Access encoded are read (libmdb decodes them); a database password in the
// header must be the settings' password.
void AccessFilesTest::encodedPagesAndPasswords()
{
    QFETCH(Version, version);
    QTemporaryDir dir;
    const QString encoded = pathIn(dir, "encoded.mdb"), locked = pathIn(dir, "locked.mdb");
    const AccessRegister::Size size{50, 2};
    JetWriter::Options encoding = optionsFor(version);
    encoding.encodingKey = 0x5d17c3a9;
    QVERIFY(AccessRegister::write(encoded, size, encoding));
    QVERIFY(AccessRegister::write(locked, size, optionsFor(version, QStringLiteral("35827146"))));
    QFile raw(encoded), plain(locked);
    QVERIFY(raw.open(QIODevice::ReadOnly) && plain.open(QIODevice::ReadOnly));
    const QByteArray name = version == Version::Jet3 ? QByteArray("\xca\xd5\xce\xc4") // 收文 in code page 936
                                                     : QByteArray("\x36\x65\x87\x65");  // in UCS-2
    QVERIFY(plain.readAll().contains(name));
    QVERIFY(!raw.readAll().contains(name));
    records::JetSource source;
    QCOMPARE(source.open(encoded, QString()), Problem::None);
    QCOMPARE(readAll(source, Schema::kDocuments).value(7), AccessRegister::storedRow(Schema::kDocuments, 7, size));
    QCOMPARE(records::JetSource().open(locked, QStringLiteral("35827146")), Problem::None);
    QCOMPARE(records::JetSource().open(locked, QStringLiteral("3582714")), Problem::WrongPassword);
    QCOMPARE(records::JetSource().open(locked, QString()), Problem::WrongPassword);
    QCOMPARE(Restore::checkSource(locked, QString(), QStringLiteral("35827146")).status, Restore::Status::Done);
}

void AccessFilesTest::badFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("status");
    const int unreadable = int(Restore::Status::SourceUnreadable), damaged = int(Restore::Status::SourceDamaged);
    QTest::newRow("only the first page") << "first page" << damaged;
    QTest::newRow("cut inside a page") << "cut inside" << damaged;
    QTest::newRow("the last pages missing") << "cut at page" << damaged;
    QTest::newRow("a table's definition past the end") << "definition past end" << damaged;
    QTest::newRow("a long value's chain broken") << "chain" << damaged;
    QTest::newRow("a date no calendar has") << "date" << damaged;
    QTest::newRow("a text file named .mdb") << "text" << unreadable;
    QTest::newRow("an Access 2007 file") << "ace" << unreadable;
    QTest::newRow("a column of an unknown type") << "unknown type" << int(Restore::Status::ColumnUnknown);
    QTest::newRow("a table missing") << "missing table" << int(Restore::Status::TableMissing);
    QTest::newRow("a table's usage map 0 bytes long") << "empty map" << damaged;
    QTest::newRow("the catalog's usage map 0 bytes long") << "empty catalog map" << damaged;
    QTest::newRow("a usage map on a page past the end") << "map past end" << damaged;
    QTest::newRow("a usage map naming a page past the end") << "map names past end" << damaged;
}

void AccessFilesTest::badFiles()
{
    QFETCH(QString, damage);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString file = pathIn(dir, "bad.mdb");
    const AccessRegister::Size size{600, 2};
    QList<JetWriter::Table> tables = AccessRegister::tables(size);
    for (JetWriter::Table &t : tables) {
        if (t.name != Schema::kDocuments)
            continue;
        if (damage == QLatin1String("unknown type"))
            t.columns[5].code = 0x11;
        if (damage == QLatin1String("date"))
            t.row = [row = t.row](qint64 r) { QVariantList v = row(r); if (r == 9) v[3] = 1e12; return v; };
    }
    if (damage == QLatin1String("missing table"))
        tables.removeFirst();
    JetWriter::Options options;
    if (damage == QLatin1String("empty map"))
        options.emptyUsageMapOf = Schema::kDocuments;
    if (damage == QLatin1String("empty catalog map"))
        options.emptyUsageMapOf = QStringLiteral("MSysObjects");
    QVERIFY(JetWriter::write(file, tables, options));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qint64 pages = bytes.size() / 4096;
    if (damage == QLatin1String("first page"))
        bytes.truncate(4096);
    else if (damage == QLatin1String("cut inside"))
        bytes.truncate(bytes.size() / 2 + 1000);
    else if (damage == QLatin1String("cut at page"))
        bytes.truncate((pages - 3) * 4096);
    else if (damage == QLatin1String("definition past end"))
        bytes.truncate((pages - 2) * 4096); // the last table: its definition, then its one data page
    else if (damage == QLatin1String("chain")) {
        // A piece of the chain holding document 1's 70,000 characters (a long-value
        // page whose one row fills it) names no next piece.
        bool broken = false;
        for (qint64 pg = 5; pg < pages && !broken; ++pg) {
            char *p = bytes.data() + pg * 4096;
            if (QByteArray(p + 4, 4) == "LVAL" && p[14] == 0x10 && p[15] == 0 && (p[17] || p[18] || p[19]))
                std::memset(p + 16, 0, 4), broken = true;
        }
        QVERIFY(broken);
    } else if (damage == QLatin1String("text"))
        bytes = QByteArray("登记号,来文标题\n202600001,hello\n").repeated(400);
    else if (damage == QLatin1String("ace"))
        bytes.replace(4, 15, "Standard ACE DB");
    else if (damage == QLatin1String("map names past end")) {
        // The documents' usage map (row 0 of page 8) made a map of map pages, its
        // first one far past the end.
        char *map = bytes.data() + 8 * 4096 + qFromLittleEndian<quint16>(bytes.constData() + 8 * 4096 + 14);
        map[0] = 1;
        qToLittleEndian<quint32>(0x00ffff00, map + 1);
    } else if (damage == QLatin1String("map past end"))
        bytes[2 * 4096 + 55 + 3] = char(0x7f); // the catalog's usage map: row 0 of a page far past the end
    QVERIFY(f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size());
    f.close();
    const Restore::Outcome o = Restore::checkSource(file, QString(), QStringLiteral("35827146"));
    QVERIFY2(int(o.status) == status, qPrintable(QString::number(int(o.status))));
    // The restore reads in a child process; the reader itself must not fall over either.
    if (status == int(Restore::Status::SourceDamaged)) {
        records::JetSource source;
        Problem problem = source.open(file, QString());
        for (const QString &table : source.tables())
            if (problem == Problem::None)
                problem = source.readAll(table);
        QCOMPARE(problem, Problem::Damaged);
    }
    if (damage == QLatin1String("unknown type")) {
        QCOMPARE(o.table, Schema::kDocuments);
        QCOMPARE(o.column, QStringLiteral("来文字号"));
    }
}

// Access keeps each table's properties (descriptions, formats) in the catalog; a file
// whose properties are longer than a name, or longer than libmdb's default buffer for
// a value, reads as any other.
void AccessFilesTest::tablesWithProperties_data()
{
    QTest::addColumn<int>("characters");
    QTest::newRow("a description of 130 characters") << 130;
    QTest::newRow("a description of 12,000 characters") << 12000;
}

void AccessFilesTest::tablesWithProperties()
{
    QFETCH(int, characters);
    QTemporaryDir dir;
    const QString file = pathIn(dir, "described.mdb");
    const AccessRegister::Size size{300, 2};
    JetWriter::Options options;
    options.properties = JetWriter::propertyBlob(QStringLiteral("收文登记表的说明").repeated(characters / 8));
    QVERIFY(options.properties.size() > 256);
    QVERIFY(AccessRegister::write(file, size, options));
    QVERIFY(mdbTool(QStringLiteral("mdb-schema"), {file, QStringLiteral("access")}).contains(QStringLiteral("CREATE TABLE [收文登记表]")));
    records::JetSource source;
    QCOMPARE(source.open(file, QString()), Problem::None);
    QCOMPARE(source.tables().size(), 5);
    for (const QString &table : source.tables()) {
        Problem problem = Problem::Damaged;
        const auto rows = readAll(source, table, &problem);
        QCOMPARE(problem, Problem::None);
        QCOMPARE(rows.size(), AccessRegister::rowCount(table, size));
        QCOMPARE(rows.last(), AccessRegister::storedRow(table, rows.size() - 1, size));
    }
    QCOMPARE(Restore::checkSource(file, QString(), QStringLiteral("35827146")).status, Restore::Status::Done);
}

// The restore reads an Access file in a child process: a reader that dies on the file
// leaves the program standing and the file counts as damaged.
void AccessFilesTest::readerThatCrashes()
{
    QTemporaryDir dir;
    const QString file = pathIn(dir, "old.mdb");
    QVERIFY(AccessRegister::write(file, {50, 2}));
    QCOMPARE(Restore::checkSource(file, QString(), QStringLiteral("35827146")).status, Restore::Status::Done);
    CrashingReaders crashing;
    QCOMPARE(Restore::checkSource(file, QString(), QStringLiteral("35827146")).status, Restore::Status::SourceDamaged);
}

QTEST_MAIN(AccessFilesTest)
#include "tst_access_files.moc"
