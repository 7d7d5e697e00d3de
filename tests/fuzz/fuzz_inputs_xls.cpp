// The .xls files that broke freexl, each made from the fixture wide.xls by changing a
// few bytes (where it trusted a length, mostly): found by reading the compound file's
// directory and FAT far enough to reach the Workbook stream's records.
#include "tests/fuzz/fuzz_inputs.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

constexpr quint16 kFormat = 0x041e;
constexpr quint16 kSst = 0x00fc;
constexpr quint16 kContinue = 0x003c;
constexpr quint16 kDimension = 0x0200;
constexpr quint16 kRow = 0x0208;

// The compound file: its sectors, the FAT, and the Workbook stream as a list of the
// file offsets of its sectors. Only what the fixture uses: FAT sectors listed in the
// header, a Workbook stream above the mini-stream cutoff.
class Compound {
public:
    explicit Compound(const QByteArray &file) : bytes(file)
    {
        if (bytes.size() < 512 || !bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
            return;
        const int shift = u16(30);
        if (shift != 9 && shift != 12)
            return;
        sector_ = 1 << shift;
        const quint32 fatSectors = u32(44);
        for (quint32 i = 0; i < fatSectors && i < 109; ++i) {
            const qint64 at = offsetOf(u32(76 + 4 * i));
            if (at < 0)
                return;
            for (int k = 0; k < sector_ / 4; ++k)
                fat_ << u32(at + 4 * k);
        }
        for (quint32 s : chain(u32(48)))
            for (int e = 0; e < sector_ / 128; ++e)
                entries_ << offsetOf(s) + 128 * e;
        const qint64 workbook = entry(u"Workbook");
        if (workbook < 0 || u32(workbook + 120) < u32(56)) // kept in the mini stream: not handled here
            return;
        for (quint32 s : chain(u32(workbook + 116)))
            stream_ << offsetOf(s);
        streamSize_ = u32(workbook + 120);
        ok = qint64(stream_.size()) * sector_ >= streamSize_;
    }

    bool ok = false;
    QByteArray bytes;

    // The file offset of directory entry `name`; -1 when there is none.
    qint64 entry(std::u16string_view name) const
    {
        for (qint64 at : entries_) {
            const int length = u16(at + 64);
            if (length == int(name.size() + 1) * 2 &&
                QStringView(reinterpret_cast<const char16_t *>(bytes.constData() + at), qsizetype(name.size())) ==
                    QStringView(name.data(), qsizetype(name.size())))
                return at;
        }
        return -1;
    }
    qint64 rootEntry() const { return entries_.value(0, -1); }

    // The Workbook stream's records: offset in the stream, type, length of the data.
    void records(const std::function<bool(qint64, quint16, int)> &visit) const
    {
        for (qint64 at = 0; at + 4 <= streamSize_;) {
            const quint16 type = quint16(streamByte(at) | streamByte(at + 1) << 8);
            const int length = streamByte(at + 2) | streamByte(at + 3) << 8;
            if (!visit(at, type, length))
                return;
            at += 4 + length;
        }
    }
    int streamByte(qint64 at) const { return uchar(bytes[where(at)]); }
    void setStreamByte(qint64 at, int value) { bytes[where(at)] = char(value); }
    void setStream16(qint64 at, int value) { setStreamByte(at, value & 0xff), setStreamByte(at + 1, value >> 8); }

private:
    int u16(qint64 at) const { return qFromLittleEndian<quint16>(bytes.constData() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(bytes.constData() + at); }
    qint64 offsetOf(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * sector_;
        return at + sector_ <= bytes.size() ? at : -1;
    }
    QList<quint32> chain(quint32 s) const
    {
        QList<quint32> out;
        while (s < quint32(fat_.size()) && offsetOf(s) >= 0 && out.size() <= fat_.size()) {
            out << s;
            s = fat_[s];
        }
        return out;
    }
    qint64 where(qint64 at) const { return stream_[at / sector_] + at % sector_; }

    int sector_ = 512;
    QList<quint32> fat_;
    QList<qint64> entries_;
    QList<qint64> stream_;
    qint64 streamSize_ = 0;
};

bool fail(const char *what)
{
    std::fprintf(stderr, "fuzz_inputs: %s\n", what);
    return false;
}

} // namespace

namespace FuzzInputs {

bool writeXlsRegressions(const QString &folder)
{
    QFile f(QStringLiteral(FIXTURES "/wide.xls"));
    if (!f.open(QIODevice::ReadOnly))
        return fail("wide.xls cannot be read");
    const Compound good(f.readAll());
    if (!good.ok || good.rootEntry() < 0)
        return fail("wide.xls is no compound file with a Workbook stream of its own sectors");
    const QDir dir(folder);

    // The root entry's name length: freexl converted that many bytes of its 4 KB
    // directory sector buffer on the stack, up to 64 KB.
    Compound name = good;
    qToLittleEndian<quint16>(0xfffe, name.bytes.data() + name.rootEntry() + 64);

    // The first FORMAT record's character count, with its text flagged as two-byte
    // characters: freexl copied twice that many bytes out of its record buffer.
    Compound format = good;
    bool formatFound = false;
    format.records([&](qint64 at, quint16 type, int length) {
        if (type != kFormat || length < 5)
            return true;
        format.setStream16(at + 4 + 2, 0xffff);
        format.setStreamByte(at + 4 + 4, 0x01);
        return !(formatFound = true);
    });

    // The first shared string's character count past the end of the SST record, and
    // the record after it made its CONTINUE, flagged as two-byte characters: freexl
    // copied the rest of the string, about 126 KB, out of its record buffer.
    Compound sst = good;
    qint64 sstAt = -1;
    bool sstFound = false;
    sst.records([&](qint64 at, quint16 type, int length) {
        if (type == kSst && length >= 11) {
            sstAt = at;
            return true;
        }
        if (sstAt < 0)
            return true;
        if (length < 1)
            return false;
        sst.setStream16(sstAt + 4 + 8, 0xffff);
        sst.setStream16(at, kContinue);
        sst.setStreamByte(at + 4, 0x01);
        return !(sstFound = true);
    });
    // The sheet's first ROW record made a second DIMENSION (fuzz_xls found both): read
    // as one, its row numbers say 19,660,870 rows. With its last column 0 freexl
    // allocates no cells and loses the first ones (a leak); with 255 columns the cells
    // would take more than freexl's 256 MB, it refuses them but keeps the new size,
    // and walks the old cells as if they had it when it closes the workbook.
    Compound leak = good, oversize = good;
    bool dimensionSeen = false, rowFound = false;
    good.records([&](qint64 at, quint16 type, int) {
        dimensionSeen = dimensionSeen || type == kDimension;
        if (!dimensionSeen || type != kRow)
            return true;
        leak.setStream16(at, kDimension);
        oversize.setStream16(at, kDimension);
        oversize.setStream16(at + 4 + 10, 255);
        return !(rowFound = true);
    });
    if (!formatFound || !sstFound || !rowFound)
        return fail("wide.xls lacks the FORMAT record, the SST record and one after it, or a ROW record");
    return save(dir.filePath(QStringLiteral("directory_name_length.xls")), name.bytes) &&
           save(dir.filePath(QStringLiteral("format_string_length.xls")), format.bytes) &&
           save(dir.filePath(QStringLiteral("shared_string_length.xls")), sst.bytes) &&
           save(dir.filePath(QStringLiteral("second_dimension_record.xls")), leak.bytes) &&
           save(dir.filePath(QStringLiteral("second_dimension_too_large.xls")), oversize.bytes);
}

} // namespace FuzzInputs
