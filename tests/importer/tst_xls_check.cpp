// Refusing .xls files whose lengths would lead freexl past its buffers. Each crafted
// file is a good fixture with one length (or one link of a chain) changed.
#include "importer/workbook.h"
#include "importer/xls_check.h"
#include "tests/support/xls_writer.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Spreadsheet;

namespace {

QString fixture(const char *name) { return QStringLiteral(FIXTURES "/") + QString::fromUtf8(name); }

constexpr quint32 EndOfChain = 0xFFFFFFFE;
enum : quint16 { Sst = 0x00FC, Continue = 0x003C, Format = 0x041E, BoundSheet = 0x0085, Eof = 0x000A, Dimension = 0x0200, RowRecord = 0x0208 };

// Past the end of the bytes they read 0 rather than out of the buffer.
quint16 get16(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 get32(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
void set16(QByteArray &b, qint64 at, quint16 v)
{
    QVERIFY(at >= 0 && at + 2 <= b.size());
    qToLittleEndian(v, b.data() + at);
}
void set32(QByteArray &b, qint64 at, quint32 v)
{
    QVERIFY(at >= 0 && at + 4 <= b.size());
    qToLittleEndian(v, b.data() + at);
}

// A fixture's compound file, understood just far enough to find things and to rewrite
// its workbook stream in place. The fixtures list all their FAT sectors in the header.
struct Compound {
    QByteArray bytes;
    qint64 sectorSize = 512;

    explicit Compound(const char *name) : Compound(fixture(name)) {}
    explicit Compound(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    qint64 sectorAt(quint32 sector) const { return (qint64(sector) + 1) * sectorSize; }
    qint64 fatEntry(quint32 sector) const
    {
        const qint64 per = sectorSize / 4;
        return sectorAt(get32(bytes, 76 + 4 * (sector / per))) + 4 * (sector % per);
    }
    QVector<quint32> chain(quint32 start) const
    {
        QVector<quint32> sectors;
        for (quint32 s = start; s != EndOfChain && sectors.size() < 1000; s = get32(bytes, fatEntry(s)))
            sectors << s;
        return sectors;
    }
    // The directory entry named `name`; -1 when there is none.
    qint64 entry(const QString &name) const
    {
        for (quint32 s : chain(get32(bytes, 48)))
            for (qint64 e = sectorAt(s); e < sectorAt(s) + sectorSize; e += 128) {
                const int length = get16(bytes, e + 64);
                const auto *text = reinterpret_cast<const char16_t *>(bytes.constData() + e);
                if (length >= 2 && length <= 64 && QString::fromUtf16(text, length / 2 - 1) == name)
                    return e;
            }
        return -1;
    }
    // Where the workbook stream's pieces lie in the file, and how long each is: mini
    // sectors inside the root's stream, or sectors.
    QVector<qint64> workbookPieces(qint64 *pieceSize) const
    {
        const qint64 e = entry(QStringLiteral("Workbook"));
        QVector<qint64> pieces;
        if (get32(bytes, e + 120) >= 4096) {
            *pieceSize = sectorSize;
            for (quint32 s : chain(get32(bytes, e + 116)))
                pieces << sectorAt(s);
            return pieces;
        }
        *pieceSize = 64;
        const QVector<quint32> root = chain(get32(bytes, entry(QStringLiteral("Root Entry")) + 116));
        const QVector<quint32> miniFat = chain(get32(bytes, 60));
        for (quint32 m = get32(bytes, e + 116); m != EndOfChain && pieces.size() < 1000;
             m = get32(bytes, sectorAt(miniFat.value(m / (sectorSize / 4))) + 4 * (m % (sectorSize / 4))))
            pieces << sectorAt(root.value(m * 64 / sectorSize)) + m * 64 % sectorSize;
        return pieces;
    }
    QByteArray workbook() const
    {
        qint64 size = 0;
        QByteArray stream;
        for (qint64 at : workbookPieces(&size))
            stream += bytes.mid(at, size);
        return stream.left(get32(bytes, entry(QStringLiteral("Workbook")) + 120));
    }
    // Writes `stream` over the workbook's pieces, which must have room for it.
    bool setWorkbook(const QByteArray &stream)
    {
        qint64 size = 0;
        const QVector<qint64> pieces = workbookPieces(&size);
        if (stream.size() > pieces.size() * size)
            return false;
        for (qint64 i = 0; i * size < stream.size(); ++i)
            bytes.replace(pieces[i], qMin(size, stream.size() - i * size), stream.mid(i * size, size));
        set32(bytes, entry(QStringLiteral("Workbook")) + 120, quint32(stream.size()));
        return true;
    }
    void editWorkbook(const std::function<void(QByteArray &)> &edit)
    {
        QByteArray stream = workbook();
        edit(stream);
        QVERIFY(setWorkbook(stream));
    }
};

// The header of the n-th record of `type` in a workbook stream; -1 when there is none.
qint64 recordAt(const QByteArray &stream, quint16 type, int n = 0)
{
    for (qint64 at = 0; at + 4 <= stream.size(); at += 4 + get16(stream, at + 2))
        if (get16(stream, at) == type && n-- == 0)
            return at;
    return -1;
}

// String `index` of the SST whose header is at `sst`, walking the SST record alone.
qint64 sharedStringAt(const QByteArray &stream, qint64 sst, quint32 index)
{
    qint64 at = sst + 12;
    for (quint32 i = 0; i < index; ++i) {
        const quint8 flags = quint8(get16(stream, at + 2));
        qint64 chars = at + 3, extra = 0;
        if (flags & 0x08) {
            extra += 4 * get16(stream, chars);
            chars += 2;
        }
        if (flags & 0x04) {
            extra += get32(stream, chars);
            chars += 4;
        }
        at = chars + get16(stream, at) * ((flags & 1) + 1) + extra;
    }
    return at;
}

// Moves the SST's tail, from `charsBefore` characters into string `string`, into a
// CONTINUE record, as writers split large tables. wide.xls's strings have two bytes a
// character and one formatting run: a header of five bytes.
void continueSharedStrings(Compound &c, quint32 string, int charsBefore)
{
    c.editWorkbook([&](QByteArray &s) {
        const qint64 sst = recordAt(s, Sst);
        const qint64 end = sst + 4 + get16(s, sst + 2);
        const qint64 cut = sharedStringAt(s, sst, string) + (charsBefore ? 5 + 2 * charsBefore : 0);
        QVERIFY(cut < end);
        QByteArray continued(4, '\0');
        set16(continued, 0, Continue);
        if (charsBefore)
            continued += '\x01'; // the characters restart after a flags byte
        set16(continued, 2, quint16(end - cut + continued.size() - 4));
        set16(s, sst + 2, quint16(cut - sst - 4));
        s.insert(cut, continued);
        // The sheets' BOF records moved with the rest of the stream.
        for (int n = 0; recordAt(s, BoundSheet, n) >= 0; ++n) {
            const qint64 position = recordAt(s, BoundSheet, n) + 4;
            set32(s, position, get32(s, position) + quint32(continued.size()));
        }
    });
}

QString save(const QTemporaryDir &dir, const Compound &compound)
{
    const QString path = dir.filePath(QStringLiteral("crafted.xls"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(compound.bytes) != compound.bytes.size())
        return {};
    return path;
}

struct Damage {
    const char *name;
    const char *fixture;
    void (*apply)(Compound &);
};

// freexl's three faults first: each makes it read past a buffer (the second, fourth
// and fifth by 64 KB or more). Then their neighbours.
const Damage damages[] = {
    {"directory name running over the next entries", "documents.xls",
     [](Compound &c) { set16(c.bytes, c.entry(QStringLiteral("Workbook")) + 64, 384); }},
    {"directory name of 64 KB", "documents.xls",
     [](Compound &c) { set16(c.bytes, c.entry(QStringLiteral("Root Entry")) + 64, 0xFFFF); }},
    {"FORMAT text running past its record", "documents.xls",
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { set16(s, recordAt(s, Format) + 6, 0xFFFF); }); }},
    {"FORMAT text of two-byte characters running past its record", "documents.xls",
     [](Compound &c) {
         c.editWorkbook([](QByteArray &s) {
             set16(s, recordAt(s, Format) + 6, 0xFFFF);
             s[recordAt(s, Format) + 8] = '\x01';
         });
     }},
    {"shared string running past its CONTINUE", "wide.xls",
     [](Compound &c) {
         continueSharedStrings(c, 209, 4);
         c.editWorkbook([](QByteArray &s) { set16(s, sharedStringAt(s, recordAt(s, Sst), 209), 0xFFFF); });
     }},
    {"directory name without its closing null", "documents.xls",
     [](Compound &c) { set16(c.bytes, c.entry(QStringLiteral("Workbook")) + 64, 16); }},
    {"SST counting a string more than it holds", "documents.xls",
     [](Compound &c) {
         c.editWorkbook([](QByteArray &s) { set32(s, recordAt(s, Sst) + 8, get32(s, recordAt(s, Sst) + 8) + 1); });
     }},
    {"sheet name running past its record", "documents.xls",
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { s[recordAt(s, BoundSheet) + 4 + 6] = char(200); }); }},
    {"record running past the end of the stream", "wide.xls",
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { set16(s, recordAt(s, Eof, 1) + 2, 100); }); }},
    {"stream starting past the end of the file", "wide.xls",
     [](Compound &c) { set32(c.bytes, c.entry(QStringLiteral("Workbook")) + 116, 100000); }},
    {"stream starting past the end of the mini stream", "documents.xls",
     [](Compound &c) { set32(c.bytes, c.entry(QStringLiteral("Workbook")) + 116, 1000); }},
    {"FAT chain looping back", "documents.xls",
     [](Compound &c) {
         const QVector<quint32> root = c.chain(get32(c.bytes, c.entry(QStringLiteral("Root Entry")) + 116));
         set32(c.bytes, c.fatEntry(root.value(1)), root.value(0));
     }},
    {"FAT sector past the end of the file", "documents.xls", [](Compound &c) { set32(c.bytes, 76, 100000); }},
    {"sectors of 1024 bytes", "documents.xls", [](Compound &c) { set16(c.bytes, 30, 10); }},
    {"BIFF5 record longer than BIFF5 allows", "wide.xls", // the SST, 4480 bytes, where BIFF5 allows 2080
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { set16(s, 4, 0x0500); }); }},
    // Found by fuzzing: freexl resized its cells under the ones it held (a double free).
    {"a second DIMENSION in the sheet", "wide.xls",
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { set16(s, recordAt(s, RowRecord), Dimension); }); }},
    {"a DIMENSION of more rows than a sheet has", "wide.xls",
     [](Compound &c) { c.editWorkbook([](QByteArray &s) { set32(s, recordAt(s, Dimension) + 4 + 4, 70000); }); }},
};

// row -> column -> text
using Sheet = QMap<int, QMap<int, QString>>;

Sheet readAll(const QString &path)
{
    Sheet sheet;
    Opened opened = open(path);
    if (opened.workbook)
        opened.workbook->readRows(1, 1 << 20, [&sheet](int row, const Row &cells) {
            for (const Cell &c : cells)
                sheet[row][c.column] = c.text;
            return true;
        });
    return sheet;
}

// The text the importer gives for a value the writer wrote, worked out apart from the
// importer's own conversions.
QString expectedText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate:
        return QStringLiteral("%1年%2月%3日").arg(v.toDate().year()).arg(v.toDate().month()).arg(v.toDate().day());
    case QMetaType::Double:
        if (v.toDouble() != std::floor(v.toDouble()) || std::abs(v.toDouble()) >= 1e15)
            return QString::number(v.toDouble(), 'g', 15);
        return QString::number(qint64(v.toDouble()));
    default:
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    }
}

Row expectedRow(const XlsWriter::Sheet &sheet, qint64 index)
{
    Row cells;
    const QVariantList values = sheet.row(index);
    for (int c = 0; c < values.size(); ++c)
        if (!expectedText(values[c]).isEmpty())
            cells.append({c + 1, expectedText(values[c])});
    return cells;
}

QString describe(int row, const Row &cells)
{
    QStringList parts;
    for (const Cell &c : cells)
        parts << QStringLiteral("%1:%2").arg(c.column).arg(c.text.left(40));
    return QStringLiteral("row %1 [%2]").arg(row).arg(parts.join(QStringLiteral(", ")));
}

// Reads `path` through the importer (the reader process and freexl) and compares every
// cell with the sheet written there: the first difference, or empty text.
QString firstDifference(const QString &path, const XlsWriter::Sheet &sheet)
{
    Opened opened = open(path);
    if (!opened.workbook)
        return QStringLiteral("not opened: problem %1").arg(int(opened.problem));
    QString difference;
    qint64 next = 0; // the sheet's row expected next, 0-based
    auto passOver = [&](qint64 end) {
        for (; next < end && difference.isEmpty(); ++next)
            if (!expectedRow(sheet, next).isEmpty())
                difference = QStringLiteral("missing ") + describe(int(next) + 1, expectedRow(sheet, next));
    };
    const bool read = opened.workbook->readRows(1, 1 << 20, [&](int row, const Row &cells) {
        passOver(row - 1);
        const Row want = row - 1 < sheet.rowCount ? expectedRow(sheet, row - 1) : Row();
        const bool same = want.size() == cells.size() &&
                          std::equal(want.begin(), want.end(), cells.begin(), [](const Cell &a, const Cell &b) {
                              return a.column == b.column && a.text == b.text;
                          });
        if (difference.isEmpty() && !same)
            difference = QStringLiteral("read %1, written %2").arg(describe(row, cells), describe(row, want));
        next = row;
        return difference.isEmpty();
    });
    if (!read)
        return QStringLiteral("reading failed: problem %1").arg(int(opened.workbook->problem()));
    passOver(sheet.rowCount);
    return difference;
}

quint32 headerField(const QString &path, int at)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? get32(file.read(512), at) : 0;
}

} // namespace

class XlsCheckTest : public QObject {
    Q_OBJECT
private slots:
    void goodFixtures_data();
    void goodFixtures();
    void documentRows();
    void stringsContinued_data();
    void stringsContinued();
    void damaged_data();
    void damaged();
    void notForFreexl();
    void writtenWorkbooks_data();
    void writtenWorkbooks();
    void writerRefuses_data();
    void writerRefuses();
};

void XlsCheckTest::goodFixtures_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"documents.xls", "types.xls", "wide.xls"})
        QTest::newRow(name) << fixture(name);
}

void XlsCheckTest::goodFixtures()
{
    QFETCH(QString, file);
    QCOMPARE(XlsCheck::check(file), Problem::None);
    QCOMPARE(open(file).problem, Problem::None);
}

void XlsCheckTest::documentRows()
{
    const Sheet s = readAll(fixture("documents.xls"));
    QCOMPARE(s.keys(), QList<int>({3, 4, 5, 6}));
    QCOMPARE(s[3].values(), QStringList({"登记号", "来文标题", "来文单位", "来文份数", "来文时间", "发文时间",
                                         " 来文摘要", "来文字号", "来文字号", "秘级", "附件说明", "存档编号"}));
    QCOMPARE(s[4].keys(), QList<int>({2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    QCOMPARE(s[4][3], QStringLiteral("关于 开展　工作的通知"));
    QCOMPARE(s[4][7], QStringLiteral("2024年3月7日9时5分"));
    QCOMPARE(s[4][9], QStringLiteral("字1号")); // a string with formatting runs
    QCOMPARE(s[5][13], QStringLiteral("1899年12月30日14时30分"));
    QCOMPARE(s[6][3], QStringLiteral(" 第 三 份 "));
    QCOMPARE(s[6][12], QStringLiteral("1234567.5"));
    QCOMPARE(s[6][13], QStringLiteral("  "));
}

// Large tables go on in CONTINUE records, between strings or inside one.
void XlsCheckTest::stringsContinued_data()
{
    QTest::addColumn<quint32>("string");
    QTest::addColumn<int>("charsBefore");
    QTest::newRow("between strings") << 100u << 0;
    QTest::newRow("inside a string") << 100u << 1;
    QTest::newRow("inside the last string") << 209u << 4;
}

void XlsCheckTest::stringsContinued()
{
    QFETCH(quint32, string);
    QFETCH(int, charsBefore);
    Compound c("wide.xls");
    continueSharedStrings(c, string, charsBefore);
    QTemporaryDir dir;
    const QString path = save(dir, c);
    QCOMPARE(XlsCheck::check(path), Problem::None);
    const Sheet sheet = readAll(path);
    QCOMPARE(sheet[1][61], QStringLiteral("来文单位"));
    QCOMPARE(sheet[1][70], QStringLiteral("来文标题"));
    QCOMPARE(sheet[3][70], QStringLiteral("第七十列3"));
}

void XlsCheckTest::damaged_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(damages)); ++i)
        QTest::newRow(damages[i].name) << i;
}

void XlsCheckTest::damaged()
{
    QFETCH(int, index);
    const Damage &damage = damages[index];
    Compound c(damage.fixture);
    QVERIFY(!c.bytes.isEmpty());
    const QByteArray good = c.bytes;
    damage.apply(c);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(c.bytes != good);
    QTemporaryDir dir;
    const QString path = save(dir, c);
    QVERIFY(!path.isEmpty());
    QCOMPARE(XlsCheck::check(path), Problem::Damaged);
    const Opened opened = open(path);
    QCOMPARE(opened.problem, Problem::Damaged);
    QVERIFY(!opened.workbook);
}

void XlsCheckTest::notForFreexl()
{
    // freexl would read an encrypted workbook's records as plain ones.
    QCOMPARE(XlsCheck::check(fixture("protected.xls")), Problem::Protected);
    QCOMPARE(XlsCheck::check(fixture("renamed_text.xls")), Problem::NotWorkbook);
    QCOMPARE(XlsCheck::check(fixture("documents.xlsx")), Problem::NotWorkbook);
    QCOMPARE(XlsCheck::check(fixture("no_such_file.xls")), Problem::Missing);
}

// Workbooks from the test writer, which the benchmarks and other tests rely on: each
// passes the check and reads back cell for cell.
void XlsCheckTest::writtenWorkbooks_data()
{
    QTest::addColumn<XlsWriter::Sheet>("sheet");
    QTest::addColumn<int>("continueRecords"); // at least
    QTest::addColumn<bool>("difat");

    QTest::newRow("empty sheet") << XlsWriter::sheet({}) << 0 << false;
    // Rows with gaps: an empty row, empty cells before and between values.
    QTest::newRow("texts, numbers and dates")
        << XlsWriter::sheet({{"登记号", "来文标题", "来文份数", "来文时间", "金额"},
                             {"2026001", "关于 开展　工作的通知", 3, QDate(2024, 3, 7), 3.25},
                             {},
                             {QVariant(), "", -5, QDate(1900, 1, 1), 1e20},
                             {"ascii", QString(4096, QChar(0x6587)), (1 << 29) - 1, QDate(1900, 3, 1), -0.5,
                              qint64(1) << 40, -(1 << 29) - 1, 0.1 + 0.2},
                             {QVariant(), QVariant(), QVariant(), QVariant(), QDate(1900, 2, 28)}},
                            QStringLiteral("收文"))
        << 0 << false;
    // 37 characters a string never end a record evenly: strings split inside, one or
    // two bytes a character.
    XlsWriter::Sheet strings;
    strings.rowCount = 3000;
    strings.row = [](qint64 i) {
        return QVariantList{QString(36, QChar(char16_t(0x4E00 + i % 5000))) + QString::number(i % 10),
                            QStringLiteral("%1").arg(i, 37, 10, QLatin1Char('0')), QDate(2024, 1, 1).addDays(i)};
    };
    QTest::newRow("shared strings over CONTINUE records") << strings << 10 << false;
    // The largest sheet: FAT sectors past the header's 109, and more distinct texts
    // than freexl takes in a shared-string table.
    XlsWriter::Sheet largest;
    largest.rowCount = 65536;
    largest.row = [](qint64 i) {
        QVariantList values;
        for (int c = 0; c < 20; ++c)
            values << (c == 3 ? QVariant(int(i) * 7) : QVariant(QStringLiteral("第%1行%2").arg(i).arg(c)));
        return values;
    };
    QTest::newRow("65,536 rows of 20 distinct texts") << largest << 100 << true;
}

void XlsCheckTest::writtenWorkbooks()
{
    QFETCH(XlsWriter::Sheet, sheet);
    QFETCH(int, continueRecords);
    QFETCH(bool, difat);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.xls"));
    QVERIFY(XlsWriter::write(path, sheet));
    QCOMPARE(XlsCheck::check(path), Problem::None);
    QCOMPARE(headerField(path, 72) > 0, difat); // DIFAT sectors
    if (!difat) {
        const QByteArray stream = Compound(path).workbook();
        int continued = 0;
        while (recordAt(stream, Continue, continued) >= 0)
            ++continued;
        QVERIFY2(continued >= continueRecords, qPrintable(QString::number(continued)));
    }
    QCOMPARE(firstDifference(path, sheet), QString());
}

void XlsCheckTest::writerRefuses_data()
{
    QTest::addColumn<XlsWriter::Sheet>("sheet");
    XlsWriter::Sheet tooLong;
    tooLong.rowCount = 65537;
    tooLong.row = [](qint64) { return QVariantList{1}; };
    QTest::newRow("65,537 rows") << tooLong;
    QVariantList wide;
    for (int c = 0; c < 257; ++c)
        wide << c;
    QTest::newRow("257 columns") << XlsWriter::sheet({wide});
    QTest::newRow("text of 4,097 characters") << XlsWriter::sheet({{QString(4097, QLatin1Char('x'))}});
    QTest::newRow("date before 1900") << XlsWriter::sheet({{QDate(1899, 12, 31)}});
    QTest::newRow("number not finite") << XlsWriter::sheet({{qQNaN()}});
    QTest::newRow("yes/no value") << XlsWriter::sheet({{true}});
}

void XlsCheckTest::writerRefuses()
{
    QFETCH(XlsWriter::Sheet, sheet);
    QTemporaryDir dir;
    QVERIFY(!XlsWriter::write(dir.filePath(QStringLiteral("refused.xls")), sheet));
}

QTEST_GUILESS_MAIN(XlsCheckTest)
#include "tst_xls_check.moc"
