// The record layouts follow Microsoft's description of the BIFF8 format and of the
// compound file (MS-XLS, MS-CFB). Nothing here uses the importer's own code: a fixture
// written with it would agree with any fault in it.
#include "tests/support/xls_writer.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <vector>

namespace XlsWriter {

namespace {

enum Record : quint16 {
    Bof = 0x0809, Eof = 0x000A, CodePage = 0x0042, Window1 = 0x003D, DateMode = 0x0022, Font = 0x0031,
    Format = 0x041E, Xf = 0x00E0, Style = 0x0293, BoundSheet = 0x0085, Sst = 0x00FC, Continue = 0x003C,
    Dimension = 0x0200, Window2 = 0x023E, LabelSst = 0x00FD, Label = 0x0204, Number = 0x0203, Rk = 0x027E,
};

constexpr int kMostData = 8224; // bytes of data in one record
constexpr qint64 kMostRows = 65536;
constexpr int kMostColumns = 256;
// A split string's rest must fit in the next record alone, as freexl reads it.
constexpr int kMostChars = 4096;
// freexl refuses a larger shared-string table; texts beyond it go into LABEL records.
constexpr int kMostSharedStrings = 1 << 20;
constexpr quint16 kCellXf = 15, kDateXf = 16; // after the 15 style XFs
constexpr quint16 kDateFormat = 164;          // the first number format a workbook may define

void add16(QByteArray &b, quint32 v)
{
    char p[2];
    qToLittleEndian<quint16>(quint16(v), p);
    b.append(p, 2);
}
void add32(QByteArray &b, quint32 v)
{
    char p[4];
    qToLittleEndian<quint32>(v, p);
    b.append(p, 4);
}
void addDouble(QByteArray &b, double v)
{
    char p[8];
    qToLittleEndian<double>(v, p);
    b.append(p, 8);
}

void addRecord(QByteArray &b, quint16 type, const QByteArray &data)
{
    add16(b, type);
    add16(b, quint32(data.size()));
    b += data;
}

// Texts are kept a byte a character when every character allows it, else as UTF-16.
bool isWide(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}
void addChars(QByteArray &b, const QString &s, int from, int count, bool wide)
{
    for (int i = from; i < from + count; ++i) {
        if (wide)
            add16(b, s[i].unicode());
        else
            b.append(char(s[i].unicode()));
    }
}
// A text with a 16-bit length (FORMAT, LABEL) or an 8-bit one (BOUNDSHEET, FONT).
void addText(QByteArray &b, const QString &s, bool shortLength)
{
    if (shortLength)
        b.append(char(s.size()));
    else
        add16(b, quint32(s.size()));
    b.append(char(isWide(s) ? 1 : 0));
    addChars(b, s, 0, int(s.size()), isWide(s));
}

// The SST and its CONTINUE records. A string's header never leaves its record; its
// characters may go on in the next one, after a flags byte of their own.
QByteArray sharedStringRecords(const QStringList &strings, quint32 references)
{
    QByteArray out, data;
    quint16 type = Sst;
    add32(data, references);
    add32(data, quint32(strings.size()));
    auto flush = [&] {
        addRecord(out, type, data);
        type = Continue;
        data.clear();
    };
    for (const QString &s : strings) {
        const bool wide = isWide(s);
        const int width = wide ? 2 : 1;
        if (data.size() + 3 + width > kMostData)
            flush();
        add16(data, quint32(s.size()));
        data.append(char(wide ? 1 : 0));
        for (int at = 0;;) {
            const int n = qMin(int((kMostData - data.size()) / width), int(s.size()) - at);
            addChars(data, s, at, n, wide);
            at += n;
            if (at == s.size())
                break;
            flush();
            data.append(char(wide ? 1 : 0));
        }
    }
    flush();
    return out;
}

// How the 1900 date system counts a day: from 1 January 1900 as day 1, with a 29
// February 1900 that never was. 0 for a date before 1900.
double serialOf(const QDate &d)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(d);
    if (d.year() < 1900)
        return 0;
    return double(d < QDate(1900, 3, 1) ? days - 1 : days);
}

// The cell records of the sheet, the shared strings they use and the range they fill.
class Cells {
public:
    bool add(int row, int column, const QVariant &value);
    QByteArray records;
    QStringList strings;
    quint32 references = 0;
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;

private:
    void start(quint16 type, int length, int row, int column, quint16 xf);
    QHash<QString, quint32> index_;
};

void Cells::start(quint16 type, int length, int row, int column, quint16 xf)
{
    add16(records, type);
    add16(records, quint32(length));
    add16(records, quint32(row));
    add16(records, quint32(column));
    add16(records, xf);
    firstRow = qMin(firstRow, row);
    lastRow = qMax(lastRow, row);
    firstColumn = qMin(firstColumn, column);
    lastColumn = qMax(lastColumn, column);
}

bool Cells::add(int row, int column, const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        if (s.isEmpty())
            return true;
        if (s.size() > kMostChars)
            return false;
        auto found = index_.constFind(s);
        if (found == index_.cend() && strings.size() < kMostSharedStrings) {
            found = index_.insert(s, quint32(strings.size()));
            strings.append(s);
        }
        if (found == index_.cend()) {
            const int length = 6 + 3 + int(s.size()) * (isWide(s) ? 2 : 1);
            start(Label, length, row, column, kCellXf);
            addText(records, s, false);
            return true;
        }
        ++references;
        start(LabelSst, 10, row, column, kCellXf);
        add32(records, *found);
        return true;
    }
    case QMetaType::QDate: {
        const double serial = serialOf(value.toDate());
        if (serial <= 0)
            return false;
        start(Number, 14, row, column, kDateXf);
        addDouble(records, serial);
        return true;
    }
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
        break;
    default:
        return false;
    }
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return false;
    // RK keeps a whole number of 30 bits in its upper bits, bit 1 set.
    if (v == std::floor(v) && v >= -(1 << 29) && v < (1 << 29)) {
        start(Rk, 10, row, column, kCellXf);
        add32(records, (quint32(qint32(v)) << 2) | 0x02);
        return true;
    }
    start(Number, 14, row, column, kCellXf);
    addDouble(records, v);
    return true;
}

QByteArray font()
{
    QByteArray f;
    for (quint32 v : {200u, 0u, 0x7FFFu, 400u, 0u}) // 10 points, plain, automatic colour
        add16(f, v);
    f.append(4, '\0');
    addText(f, QStringLiteral("Arial"), true);
    return f;
}

// 20 bytes: font, number format, kind and parent, alignment (bottom), which groups of
// attributes it sets, borders and fill left at their defaults.
QByteArray xf(quint16 format, bool style, uchar attributes)
{
    QByteArray x;
    add16(x, 0);
    add16(x, format);
    add16(x, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell XF style 0
    x.append(char(0x20));
    x.append(2, '\0');
    x.append(char(attributes));
    x.append(8, '\0');
    add16(x, 0x20C0);
    return x;
}

// The workbook globals; the sheet's place in the stream, which follows them, is left
// for the caller to write at `*sheetOffsetAt`.
QByteArray globals(const QString &sheetName, const Cells &cells, qint64 *sheetOffsetAt)
{
    QByteArray g, d;
    auto put = [&](quint16 type) {
        addRecord(g, type, d);
        d.clear();
    };
    for (quint32 v : {0x0600u, 0x0005u, 0x0DBBu, 0x07CCu}) // BIFF8, workbook globals
        add16(d, v);
    add32(d, 0);
    add32(d, 0x06);
    put(Bof);
    add16(d, 1200); // UTF-16
    put(CodePage);
    for (quint32 v : {0u, 0u, 0x4000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u})
        add16(d, v);
    put(Window1);
    add16(d, 0); // the 1900 date system
    put(DateMode);
    for (int i = 0; i < 5; ++i) { // readers skip font 4, so five are written
        d = font();
        put(Font);
    }
    add16(d, kDateFormat);
    addText(d, QStringLiteral("yyyy-mm-dd"), false);
    put(Format);
    for (int i = 0; i < 15; ++i) {
        d = xf(0, true, i == 0 ? 0x00 : 0xF4);
        put(Xf);
    }
    d = xf(0, false, 0x00);
    put(Xf);
    d = xf(kDateFormat, false, 0x04); // its own number format
    put(Xf);
    add16(d, 0x8000); // the built-in Normal style, XF 0
    d.append(char(0));
    d.append(char(0xFF));
    put(Style);
    *sheetOffsetAt = g.size() + 4;
    add32(d, 0);
    add16(d, 0); // a visible worksheet
    addText(d, sheetName, true);
    put(BoundSheet);
    g += sharedStringRecords(cells.strings, cells.references);
    put(Eof);
    return g;
}

QByteArray worksheet(const Cells &cells)
{
    QByteArray s, d;
    for (quint32 v : {0x0600u, 0x0010u, 0x0DBBu, 0x07CCu}) // BIFF8, worksheet
        add16(d, v);
    add32(d, 0);
    add32(d, 0x06);
    addRecord(s, Bof, d);
    d.clear();
    const bool empty = cells.lastRow < 0;
    add32(d, empty ? 0 : quint32(cells.firstRow));
    add32(d, quint32(cells.lastRow + 1));
    add16(d, empty ? 0 : quint32(cells.firstColumn));
    add16(d, quint32(cells.lastColumn + 1));
    add16(d, 0);
    addRecord(s, Dimension, d);
    s += cells.records;
    d.clear();
    add16(d, 0x06B6); // grid, headings, zeros, selected: what Excel writes for a first sheet
    add16(d, 0);
    add16(d, 0);
    add32(d, 0x40);
    add32(d, 0);
    add32(d, 0);
    addRecord(s, Window2, d);
    addRecord(s, Eof, {});
    return s;
}

// The compound file ----------------------------------------------------------------

constexpr qint64 kSector = 512;
constexpr quint32 kPerSector = kSector / 4;
constexpr int kHeaderFatSlots = 109;
constexpr quint32 kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                  kDifSect = 0xFFFFFFFC;
// Smaller streams belong in the mini stream, which this writer does not write.
constexpr qint64 kMiniCutoff = 4096;

void put16(char *p, quint32 v) { qToLittleEndian<quint16>(quint16(v), p); }
void put32(char *p, quint32 v) { qToLittleEndian<quint32>(v, p); }

QByteArray directoryEntry(const QString &name, uchar type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size(); ++i)
        put16(e.data() + 2 * i, name[i].unicode());
    put16(e.data() + 64, name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
    e[66] = char(type);
    e[67] = char(type ? 1 : 0); // black
    put32(e.data() + 68, kFreeSect);
    put32(e.data() + 72, kFreeSect);
    put32(e.data() + 76, child);
    put32(e.data() + 116, start);
    put32(e.data() + 120, size);
    return e;
}

// Sectors in this order: the workbook stream, the directory, the FAT, the DIFAT.
bool writeCompound(QFile &file, QByteArray stream)
{
    if (stream.size() < kMiniCutoff)
        stream.append(int(kMiniCutoff - stream.size()), '\0'); // a zero record header ends it
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    const quint32 directory = streamSectors;
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = (total + kPerSector - 1) / kPerSector;
        const quint32 difat = fat > kHeaderFatSlots ? (fat - kHeaderFatSlots + kPerSector - 2) / (kPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstFat = directory + 1, firstDifat = firstFat + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kPerSector, kFreeSect);
    for (quint32 s = 0; s < streamSectors; ++s)
        fat[s] = s + 1 == streamSectors ? kEndOfChain : s + 1;
    fat[directory] = kEndOfChain;
    for (quint32 s = 0; s < fatSectors; ++s)
        fat[firstFat + s] = kFatSect;
    for (quint32 s = 0; s < difatSectors; ++s)
        fat[firstDifat + s] = kDifSect;

    QByteArray header(kSector, '\0');
    header.replace(0, 8, QByteArray::fromHex("d0cf11e0a1b11ae1"));
    put16(header.data() + 24, 0x003E);
    put16(header.data() + 26, 3);
    put16(header.data() + 28, 0xFFFE);
    put16(header.data() + 30, 9);
    put16(header.data() + 32, 6);
    put32(header.data() + 44, fatSectors);
    put32(header.data() + 48, directory);
    put32(header.data() + 56, quint32(kMiniCutoff));
    put32(header.data() + 60, kEndOfChain);
    put32(header.data() + 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header.data() + 72, difatSectors);
    for (int i = 0; i < kHeaderFatSlots; ++i)
        put32(header.data() + 76 + 4 * i, quint32(i) < fatSectors ? firstFat + i : kFreeSect);

    QByteArray tail = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    tail += directoryEntry(QStringLiteral("Workbook"), 2, kFreeSect, 0, quint32(stream.size()));
    tail += directoryEntry({}, 0, kFreeSect, 0, 0);
    tail += directoryEntry({}, 0, kFreeSect, 0, 0);
    for (quint32 entry : fat)
        add32(tail, entry);
    // Each DIFAT sector lists 127 more FAT sectors, then names the next DIFAT sector.
    for (quint32 d = 0, next = kHeaderFatSlots; d < difatSectors; ++d) {
        for (quint32 i = 0; i < kPerSector - 1; ++i, ++next)
            add32(tail, next < fatSectors ? firstFat + next : kFreeSect);
        add32(tail, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    stream.append(int(qint64(streamSectors) * kSector - stream.size()), '\0');
    return file.write(header) == header.size() && file.write(stream) == stream.size() &&
           file.write(tail) == tail.size();
}

} // namespace

bool write(const QString &path, const Sheet &sheet)
{
    if (sheet.rowCount > kMostRows || sheet.name.isEmpty() || sheet.name.size() > 31)
        return false;
    Cells cells;
    for (qint64 r = 0; r < sheet.rowCount; ++r) {
        const QVariantList values = sheet.row(r);
        if (values.size() > kMostColumns)
            return false;
        for (int c = 0; c < values.size(); ++c)
            if (!cells.add(int(r), c, values[c]))
                return false;
    }
    qint64 sheetOffsetAt = 0;
    QByteArray stream = globals(sheet.name, cells, &sheetOffsetAt);
    qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + sheetOffsetAt);
    stream += worksheet(cells);
    cells = {};
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeCompound(file, std::move(stream));
}

Sheet sheet(const QList<QVariantList> &rows, const QString &name)
{
    Sheet s;
    s.name = name;
    s.rowCount = rows.size();
    s.row = [rows](qint64 i) { return rows[i]; };
    return s;
}

} // namespace XlsWriter
