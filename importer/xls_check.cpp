#include "importer/xls_check.h"

#include <QFile>
#include <QSet>
#include <QVector>
#include <QtEndian>

using Spreadsheet::Problem;

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 MiniCutoff = 4096; // smaller streams live in the mini stream
constexpr qint64 MiniSectorSize = 64;
constexpr qint64 EntrySize = 128;
constexpr int HeaderFatSlots = 109;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
qint64 sectorsFor(qint64 bytes, qint64 sectorSize) { return (bytes + sectorSize - 1) / sectorSize; }

// Follows a chain from `start` through `table`: false when it leaves [0, bound) or is
// not `expected` sectors long. A negative `expected` takes any length up to `bound`;
// a chain that loops never ends, so it always runs past its length.
bool follow(const QVector<quint32> &table, quint32 start, qint64 bound, qint64 expected,
            QVector<quint32> *sectors = nullptr)
{
    if (expected > bound)
        return false;
    const qint64 limit = expected < 0 ? bound : expected;
    qint64 length = 0;
    for (quint32 s = start; s != EndOfChain; s = table[s]) {
        if (qint64(s) >= bound || ++length > limit)
            return false;
        if (sectors)
            sectors->append(s);
    }
    return expected < 0 ? length > 0 : length == expected;
}

// A directory entry's name up to its first null, as freexl compares it.
QString entryName(const char *entry)
{
    QString name;
    for (int at = 0; at + 2 <= u16(entry + 64); at += 2) {
        const char16_t c = u16(entry + at);
        if (!c)
            break;
        name += QChar(c);
    }
    return name;
}

// The compound file: header, FAT, directory and every stream's chain, and the bytes
// freexl will parse as the workbook stream.
class Container {
public:
    explicit Container(QFile &file) : file_(file), fileSize_(file.size()) {}

    // False when the container is inconsistent.
    bool read();
    // Whether freexl finds a workbook stream; it reports a missing one itself.
    bool hasWorkbook() const { return hasWorkbook_; }
    const QByteArray &workbook() const { return workbook_; }
    // freexl reads a workbook in the mini stream to its end: a zero record header, which
    // ends one elsewhere, does not end it there.
    bool workbookInMiniStream() const { return workbookInMiniStream_; }

private:
    bool readSector(quint32 sector, char *to, qint64 bytes);
    bool readTable(const QVector<quint32> &sectors, QVector<quint32> *table);
    bool readFat(const char *header);
    bool readDirectory(quint32 start);
    bool checkEntry(qint64 index);
    bool readStream(quint32 start, qint64 bytes, QByteArray *to);
    bool findWorkbook();

    QFile &file_;
    const qint64 fileSize_;
    int major_ = 0;
    qint64 sectorSize_ = 0;
    qint64 sectors_ = 0; // whole sectors after the header
    QVector<quint32> fat_;
    qint64 bound_ = 0; // sector numbers below this are in the file and in the FAT
    QByteArray directory_;
    quint32 miniFatSectors_ = 0;
    QVector<quint32> miniFat_;
    qint64 miniBound_ = 0;
    quint32 rootStart_ = EndOfChain;
    quint32 rootSize_ = 0;
    bool hasWorkbook_ = false;
    bool workbookInMiniStream_ = false;
    QByteArray workbook_;
};

bool Container::readSector(quint32 sector, char *to, qint64 bytes)
{
    return file_.seek((qint64(sector) + 1) * sectorSize_) && file_.read(to, bytes) == bytes;
}

// Sectors of 32-bit little-endian entries, one after the other.
bool Container::readTable(const QVector<quint32> &sectors, QVector<quint32> *table)
{
    const qint64 perSector = sectorSize_ / 4;
    table->resize(sectors.size() * perSector);
    for (int i = 0; i < sectors.size(); ++i)
        if (!readSector(sectors[i], reinterpret_cast<char *>(table->data() + i * perSector), sectorSize_))
            return false;
    for (quint32 &entry : *table)
        entry = qFromLittleEndian(entry);
    return true;
}

bool Container::read()
{
    char header[512];
    if (!file_.seek(0) || file_.read(header, sizeof header) != qint64(sizeof header))
        return false;
    major_ = u16(header + 26);
    const quint16 shift = u16(header + 30);
    if (u16(header + 28) != 0xFFFE || u16(header + 32) != 6 || u32(header + 56) != MiniCutoff ||
        !((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12)))
        return false;
    sectorSize_ = qint64(1) << shift;
    sectors_ = fileSize_ / sectorSize_ - 1; // a torn last sector is not read
    if (sectors_ < 1 || !readFat(header) || !readDirectory(u32(header + 48)))
        return false;
    miniFatSectors_ = u32(header + 64);
    if (miniFatSectors_ > 0) {
        QVector<quint32> chain;
        if (!follow(fat_, u32(header + 60), bound_, miniFatSectors_, &chain) || !readTable(chain, &miniFat_))
            return false;
    }
    for (qint64 i = 0; i < directory_.size() / EntrySize; ++i)
        if (!checkEntry(i))
            return false;
    return findWorkbook();
}

// The FAT's sectors are listed in the header, then in a chain of DIFAT sectors whose
// last entry names the next one.
bool Container::readFat(const char *header)
{
    const quint32 count = u32(header + 44);
    if (count == 0 || count > sectors_)
        return false;
    QVector<quint32> fatSectors;
    for (int i = 0; i < HeaderFatSlots; ++i) {
        const quint32 s = u32(header + 76 + 4 * i);
        const bool used = quint32(i) < count;
        if (used ? s >= sectors_ : s != FreeSector)
            return false;
        if (used)
            fatSectors.append(s);
    }
    const qint64 perDifat = sectorSize_ / 4 - 1;
    qint64 rest = count - fatSectors.size();
    const quint32 difatCount = u32(header + 72);
    if (difatCount != sectorsFor(rest, perDifat))
        return false;
    QByteArray difat(sectorSize_, '\0');
    QSet<quint32> seen;
    quint32 next = u32(header + 68);
    for (quint32 d = 0; d < difatCount; ++d) {
        if (next >= sectors_ || seen.contains(next) || !readSector(next, difat.data(), sectorSize_))
            return false;
        seen.insert(next);
        for (qint64 j = 0; j < perDifat; ++j, --rest) {
            const quint32 s = u32(difat.constData() + 4 * j);
            if (rest > 0 ? s >= sectors_ : s != FreeSector)
                return false;
            if (rest > 0)
                fatSectors.append(s);
        }
        next = u32(difat.constData() + 4 * perDifat);
    }
    if (difatCount > 0 && next != EndOfChain && next != FreeSector)
        return false;
    if (!readTable(fatSectors, &fat_))
        return false;
    bound_ = qMin<qint64>(sectors_, fat_.size());
    return true;
}

bool Container::readDirectory(quint32 start)
{
    QVector<quint32> chain;
    if (!follow(fat_, start, bound_, -1, &chain))
        return false;
    directory_.resize(chain.size() * sectorSize_);
    for (int i = 0; i < chain.size(); ++i)
        if (!readSector(chain[i], directory_.data() + i * sectorSize_, sectorSize_))
            return false;
    return true;
}

bool Container::checkEntry(qint64 index)
{
    const char *entry = directory_.constData() + index * EntrySize;
    const quint16 nameBytes = u16(entry + 64);
    const uchar type = uchar(entry[66]);
    // The name's length counts its closing null, which lies inside the 64-byte field.
    if (nameBytes % 2 || nameBytes > 64 || (nameBytes > 0 && u16(entry + nameBytes - 2) != 0) ||
        (type != 0 && nameBytes == 0))
        return false;
    if ((type != 0 && type != 1 && type != 2 && type != 5) || (index == 0) != (type == 5))
        return false;
    // freexl takes the mini stream from whichever entry bears the root's name, and
    // leaves it unset when none does.
    if ((entryName(entry) == QLatin1String("Root Entry")) != (index == 0))
        return false;
    if (type != 2 && type != 5)
        return true;
    const quint32 start = u32(entry + 116);
    const quint32 size = u32(entry + 120);
    // A stream of 4 GB or more; version 3 writers may leave garbage in these bits.
    if (major_ == 4 && u32(entry + 124) != 0)
        return false;
    if (type == 5) {
        rootStart_ = start;
        rootSize_ = size;
        miniBound_ = qMin<qint64>(miniFat_.size(), sectorsFor(size, MiniSectorSize));
        return size == 0 || follow(fat_, start, bound_, sectorsFor(size, sectorSize_));
    }
    if (size == 0)
        return true;
    if (size < MiniCutoff)
        return follow(miniFat_, start, miniBound_, sectorsFor(size, MiniSectorSize));
    return follow(fat_, start, bound_, sectorsFor(size, sectorSize_));
}

// The first `bytes` bytes of the regular stream starting at `start`.
bool Container::readStream(quint32 start, qint64 bytes, QByteArray *to)
{
    to->clear();
    if (bytes == 0)
        return true;
    QVector<quint32> chain;
    if (!follow(fat_, start, bound_, -1, &chain) || chain.size() * sectorSize_ < bytes)
        return false;
    to->resize(bytes);
    for (qint64 at = 0, i = 0; at < bytes; at += sectorSize_, ++i)
        if (!readSector(chain[i], to->data() + at, qMin(sectorSize_, bytes - at)))
            return false;
    return true;
}

// freexl looks for the workbook only in the directory's first sector, and reads one no
// larger than the cutoff from the start of the mini stream, whatever its own chain says.
bool Container::findWorkbook()
{
    for (qint64 i = 0; i < sectorSize_ / EntrySize; ++i) {
        const char *entry = directory_.constData() + i * EntrySize;
        const QString name = entryName(entry);
        if (name != QLatin1String("Workbook") && name != QLatin1String("Book"))
            continue;
        if (entry[66] != 2)
            return false;
        hasWorkbook_ = true;
        const quint32 size = u32(entry + 120);
        workbookInMiniStream_ = size <= (miniFatSectors_ > 0 ? MiniCutoff : 0);
        if (!workbookInMiniStream_)
            return readStream(u32(entry + 116), size, &workbook_);
        return size <= rootSize_ && readStream(rootStart_, size, &workbook_);
    }
    return true;
}

// The records of the workbook stream, walked as freexl walks them.
class RecordCheck {
public:
    RecordCheck(const QByteArray &stream, bool zeroHeaderEnds) : stream_(stream), zeroHeaderEnds_(zeroHeaderEnds) {}
    Problem run();

private:
    Problem record(quint16 type, const char *data, qint64 length);
    bool sharedStrings(const char *data, qint64 length);
    bool sharedStringsComplete() const { return splitChars_ == 0 && spill_ == 0 && parsed_ == sstCount_; }

    const QByteArray &stream_;
    const bool zeroHeaderEnds_;
    enum { BeforeFirstBof, InSubstream, BetweenSubstreams } state_ = BeforeFirstBof;
    bool biff8_ = false;
    bool sstSeen_ = false;
    bool dimensionSeen_ = false; // in the substream being read
    bool inSst_ = false; // the last record but CONTINUEs was the SST
    quint32 sstCount_ = 0;
    quint32 parsed_ = 0;
    quint32 splitChars_ = 0; // characters of a split string still to come
    qint64 splitExtra_ = 0;  // and the formatting bytes after them
    qint64 spill_ = 0;       // formatting bytes that run on into the next record
};

enum RecordType : quint16 {
    Bof = 0x0809, Eof = 0x000A, Continue = 0x003C, FilePass = 0x002F, Sst = 0x00FC,
    BoundSheet = 0x0085, Format = 0x041E, Label = 0x0204, LabelSst = 0x00FD, Dimension = 0x0200,
};

// How far into a record freexl reads fixed fields, in BIFF5 and in BIFF8 (0: not read);
// for records with text, the fields before it.
struct FixedFields {
    quint16 type;
    qint64 biff5, biff8;
};
constexpr FixedFields fixedFields[] = {
    {0x0042, 2, 2},   // CODEPAGE
    {0x0022, 2, 2},   // DATEMODE
    {Dimension, 8, 12},
    {0x00E0, 4, 4},   // XF
    {0x0203, 14, 14}, // NUMBER
    {0x0205, 7, 7},   // BOOLERR
    {0x027E, 10, 10}, // RK
    {0x00BD, 4, 4},   // MULRK
    {LabelSst, 0, 10},
    {BoundSheet, 7, 8},
    {Format, 3, 5},
    {Label, 8, 9},
    {Sst, 8, 8},
};

// Whether `chars` characters, one byte each or two as bit 0 of `flags` says, fit
// between `at` and `end`; no other flag belongs to these strings.
bool textFits(qint64 at, qint64 end, quint32 chars, uchar flags)
{
    return !(flags & ~1) && at + qint64(chars) * ((flags & 1) + 1) <= end;
}

Problem damagedUnless(bool ok) { return ok ? Problem::None : Problem::Damaged; }

Problem RecordCheck::run()
{
    const char *p = stream_.constData();
    const qint64 size = stream_.size();
    for (qint64 at = 0; at + 4 <= size;) {
        const quint16 type = u16(p + at);
        const qint64 length = u16(p + at + 2);
        if (zeroHeaderEnds_ && type == 0 && length == 0)
            break;
        // BIFF8 records hold at most 8224 bytes, as does freexl's buffer; BIFF5 ones 2080.
        const qint64 most = biff8_ || state_ == BeforeFirstBof ? 8224 : 2080;
        if (length > most || at + 4 + length > size)
            return Problem::Damaged;
        const Problem problem = record(type, p + at + 4, length);
        if (problem != Problem::None)
            return problem;
        at += 4 + length;
    }
    return damagedUnless(state_ != BeforeFirstBof && (!inSst_ || sharedStringsComplete()));
}

Problem RecordCheck::record(quint16 type, const char *data, qint64 length)
{
    if (type == Continue)
        return damagedUnless(!inSst_ || sharedStrings(data, length));
    if (inSst_ && !sharedStringsComplete())
        return Problem::Damaged;
    inSst_ = false;
    if (state_ != InSubstream) {
        // freexl takes nothing but a BOF here; the first one names the version.
        if (type != Bof || length < 4)
            return Problem::Damaged;
        if (state_ == BeforeFirstBof) {
            const quint16 version = u16(data);
            if (version != 0x0600 && version != 0x0500)
                return Problem::Damaged;
            biff8_ = version == 0x0600;
        }
        state_ = InSubstream;
        dimensionSeen_ = false;
        return Problem::None;
    }
    if (type == Eof) {
        state_ = BetweenSubstreams;
        return Problem::None;
    }
    // The records after it are encrypted, and freexl would read them as plain ones.
    if (type == FilePass)
        return Problem::Protected;
    for (const FixedFields &f : fixedFields)
        if (f.type == type && length < (biff8_ ? f.biff8 : f.biff5))
            return Problem::Damaged;
    // freexl reads each text from its own record alone, except the SST's.
    switch (type) {
    case BoundSheet:
        return damagedUnless(biff8_ ? textFits(8, length, uchar(data[6]), uchar(data[7]))
                                    : 7 + uchar(data[6]) <= length);
    case Format:
        return damagedUnless(biff8_ ? textFits(5, length, u16(data + 2), uchar(data[4]))
                                    : 3 + uchar(data[2]) <= length);
    case Label:
        return damagedUnless(biff8_ ? textFits(9, length, u16(data + 6), uchar(data[8]))
                                    : 8 + u16(data + 6) <= length);
    case LabelSst:
        return damagedUnless(!biff8_ || (sstSeen_ && u32(data + 6) < sstCount_));
    case Dimension: {
        // freexl sizes its cells by the sheet's one DIMENSION; a second one resizes
        // them under cells it already holds. No sheet has more rows or columns than
        // its version allows.
        if (dimensionSeen_)
            return Problem::Damaged;
        dimensionSeen_ = true;
        const qint64 lastRow = biff8_ ? u32(data + 4) : u16(data + 2);
        const qint64 lastColumn = u16(data + (biff8_ ? 10 : 6));
        return damagedUnless(lastRow <= (biff8_ ? 65536 : 16384) && lastColumn <= 256);
    }
    case Sst:
        // freexl would take a second table for the rest of the first.
        if (sstSeen_)
            return Problem::Damaged;
        sstSeen_ = inSst_ = true;
        sstCount_ = u32(data + 4);
        return damagedUnless(sharedStrings(data + 8, length - 8));
    default:
        return Problem::None;
    }
}

// One piece of the shared-string table: the SST after its counts, or a CONTINUE. A
// string's characters may go on in the next record, after a flags byte of their own;
// its header may not. freexl takes the rest of a split string from the next record
// alone, and skips formatting that runs on into a record only before that record's
// first string, so a table that needs more is refused.
bool RecordCheck::sharedStrings(const char *data, qint64 length)
{
    qint64 at = 0;
    if (splitChars_ > 0) {
        if (length < 1 || !textFits(1, length, splitChars_, uchar(data[0])))
            return false;
        at = 1 + qint64(splitChars_) * ((data[0] & 1) + 1) + splitExtra_;
        splitChars_ = 0;
        ++parsed_;
        if (at > length) {
            spill_ = at - length;
            return parsed_ == sstCount_;
        }
    } else if (parsed_ == sstCount_) {
        spill_ -= qMin(spill_, length);
        return true;
    }
    while (parsed_ < sstCount_) {
        if (at >= length)
            return true;
        at += spill_;
        spill_ = 0;
        if (at + 3 > length)
            return false;
        const quint16 chars = u16(data + at);
        const uchar flags = uchar(data[at + 2]);
        if (flags & ~0x0D) // bit 0: two bytes a character; 3: formatting runs; 2: phonetic data
            return false;
        at += 3;
        qint64 extra = 0;
        if (flags & 0x08) {
            if (at + 2 > length)
                return false;
            extra += 4 * qint64(u16(data + at));
            at += 2;
        }
        if (flags & 0x04) {
            if (at + 4 > length)
                return false;
            extra += u32(data + at);
            at += 4;
        }
        const int width = (flags & 1) + 1;
        if (qint64(chars) * width > length - at) {
            if ((length - at) % width)
                return false;
            splitChars_ = chars - quint32((length - at) / width);
            splitExtra_ = extra;
            return true;
        }
        at += qint64(chars) * width + extra;
        ++parsed_;
        if (at > length)
            spill_ = at - length;
    }
    return true;
}

} // namespace

namespace XlsCheck {

Problem check(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Problem::Missing;
    // Sector by sector, with nothing read ahead.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Problem::NotWorkbook;
    // freexl reads any other file as an older BIFF stream, whose text lengths it trusts too.
    if (file.read(8) != QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return Problem::NotWorkbook;
    Container container(file);
    if (!container.read())
        return Problem::Damaged;
    if (!container.hasWorkbook())
        return Problem::None;
    return RecordCheck(container.workbook(), !container.workbookInMiniStream()).run();
}

} // namespace XlsCheck
