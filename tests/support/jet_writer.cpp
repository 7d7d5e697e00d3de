// The page layouts follow the description of the Jet 3 and Jet 4 formats by the
// mdbtools project (HACKING.md). The header masking is written out here again on
// purpose: a fixture that used the reader's own code would agree with any fault in it.
#include "tests/support/jet_writer.h"

#include "tests/support/jet3_format.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

namespace JetWriter {

namespace {

// Where the two versions lay out the same things differently.
struct Format {
    int page;       // bytes a page
    int dataHeader; // a data page: type, 1, free space, owner, (Jet 4: 4 bytes), row count
    int countBytes; // a row's column count, its variable columns' offsets and count
    // The table definition: the row count, the table's kind, the column counts, the
    // two page maps, where the column entries start and the bytes of one.
    int rowsAt, kindAt, maxColumnsAt, varColumnsAt, columnsAt, usageMapAt, freeMapAt, firstColumnAt, columnEntry;
    // A column entry: its number, its place among the variable columns, its id, the
    // misc field (precision and scale; Jet 3: the code page of a text), its flags, its
    // place among the fixed columns, its length.
    int numberAt, varAt, idAt, miscAt, flagsAt, fixedAt, lengthAt;
    int nameLengthBytes; // before each column name
    int textLength;      // the declared length of a text column, in bytes
    int maskedHeader;    // the header's bytes masked from 0x18 on
    int passwordBytes;   // 20 characters of one byte (Jet 3) or two (Jet 4)
    int codePage;        // the header's
};

constexpr Format kJet4{.page = 4096, .dataHeader = 14, .countBytes = 2,
                       .rowsAt = 16, .kindAt = 40, .maxColumnsAt = 41, .varColumnsAt = 43, .columnsAt = 45,
                       .usageMapAt = 55, .freeMapAt = 59, .firstColumnAt = 63, .columnEntry = 25,
                       .numberAt = 5, .varAt = 7, .idAt = 9, .miscAt = 11, .flagsAt = 15, .fixedAt = 21, .lengthAt = 23,
                       .nameLengthBytes = 2, .textLength = 510, .maskedHeader = 128, .passwordBytes = 40, .codePage = 1252};
constexpr Format kJet3{.page = 2048, .dataHeader = 10, .countBytes = 1,
                       .rowsAt = 12, .kindAt = 20, .maxColumnsAt = 21, .varColumnsAt = 23, .columnsAt = 25,
                       .usageMapAt = 35, .freeMapAt = 39, .firstColumnAt = 43, .columnEntry = 18,
                       .numberAt = 1, .varAt = 3, .idAt = 5, .miscAt = 11, .flagsAt = 13, .fixedAt = 14, .lengthAt = 16,
                       .nameLengthBytes = 1, .textLength = 255, .maskedHeader = 126, .passwordBytes = 20, .codePage = 936};

constexpr int kInlineLongValue = 200;     // longer long values go to long-value pages
constexpr int kMsysObjectsPage = 2;
constexpr int kCatalogPage = 3;
constexpr int kFirstMapPage = 4;

using Page = std::vector<uchar>;

void put16(uchar *p, int v) { qToLittleEndian<quint16>(quint16(v), p); }
void put32(uchar *p, qint64 v) { qToLittleEndian<quint32>(quint32(v), p); }

bool isFixed(Type t) { return t != Type::Text && t != Type::Memo && t != Type::Ole; }

int fixedSize(Type t)
{
    switch (t) {
    case Type::Byte: return 1;
    case Type::Integer: return 2;
    case Type::Long: case Type::Single: return 4;
    case Type::Currency: case Type::Double: case Type::DateTime: return 8;
    case Type::Numeric: return 17;
    default: return 0;
    }
}

void rc4(uchar *p, int n, const uchar *key, int keyLength)
{
    uchar s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        p[k] ^= s[(s[i] + s[j]) & 0xff];
    }
}

// UCS-2, compressed where that is shorter and allowed: runs of characters below 256
// as one byte each, a zero byte switching between one-byte and two-byte runs. A text
// with a character whose low byte is zero cannot be compressed; nor a memo of more
// than 1024 characters.
QByteArray encodeText(const QString &s, bool mayCompress)
{
    QByteArray plain(s.size() * 2, '\0');
    bool compressible = mayCompress && !s.isEmpty();
    for (int i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        qToLittleEndian<quint16>(c, plain.data() + 2 * i);
        if ((c & 0xff) == 0)
            compressible = false;
    }
    if (!compressible)
        return plain;
    QByteArray packed("\xff\xfe", 2);
    bool oneByte = true;
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if ((c < 0x100) != oneByte) {
            packed += '\0';
            oneByte = !oneByte;
        }
        if (oneByte)
            packed += char(c);
        else
            packed += QByteArray(reinterpret_cast<const char *>(&c), 2);
    }
    return packed.size() < plain.size() ? packed : plain;
}

class File {
public:
    File(QFile &f, quint32 key, int pageSize) : f_(f), key_(key), page_(pageSize) {}
    int allocate() { return next_++; }
    void reserve(int pages) { next_ = std::max(next_, pages); }
    bool write(int number, Page page)
    {
        if (number > 0 && key_) {
            const quint32 k = qToLittleEndian(key_ ^ quint32(number));
            rc4(page.data(), page_, reinterpret_cast<const uchar *>(&k), 4);
        }
        return f_.seek(qint64(number) * page_) && f_.write(reinterpret_cast<const char *>(page.data()), page_) == page_;
    }

private:
    QFile &f_;
    quint32 key_;
    int page_;
    int next_ = 0;
};

// A data page (rows of a table) or a long-value page being filled from its end.
class RowPage {
public:
    RowPage(const Format &f, quint32 owner) : page_(f.page, 0), header_(f.dataHeader), end_(f.page)
    {
        page_[0] = 0x01;
        page_[1] = 0x01;
        put32(&page_[4], owner);
    }
    static RowPage longValues(const Format &f)
    {
        RowPage p(f, 0);
        std::memcpy(&p.page_[4], "LVAL", 4);
        return p;
    }
    bool fits(int bytes) const { return end_ - bytes >= header_ + 2 * (rows_ + 1); }
    int rows() const { return rows_; }
    // Adds a row; its number on the page.
    int add(const QByteArray &row)
    {
        end_ -= int(row.size());
        std::memcpy(&page_[end_], row.constData(), row.size());
        put16(&page_[header_ + 2 * rows_], end_);
        ++rows_;
        put16(&page_[header_ - 2], rows_);
        put16(&page_[2], end_ - header_ - 2 * rows_);
        return rows_ - 1;
    }
    const Page &bytes() const { return page_; }

private:
    Page page_;
    int header_;
    int rows_ = 0;
    int end_;
};

struct Layout {
    QList<Column> columns;
    QList<int> fixedOffset; // -1 for a variable column
    QList<int> varIndex;    // -1 for a fixed column
    int fixedBytes = 0;
    int varCount = 0;
};

Layout layoutOf(const QList<Column> &columns)
{
    Layout l;
    l.columns = columns;
    for (const Column &c : columns) {
        if (isFixed(c.type)) {
            l.fixedOffset << l.fixedBytes;
            l.varIndex << -1;
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset << -1;
            l.varIndex << l.varCount++;
        }
    }
    return l;
}

class Writer {
public:
    Writer(QFile &f, const Options &o)
        : format_(o.version == Version::Jet3 ? kJet3 : kJet4), file_(f, o.encodingKey, format_.page), options_(o)
    {
    }
    bool run(const QList<Table> &tables);

private:
    bool jet3() const { return options_.version == Version::Jet3; }
    QByteArray text(const QString &s, bool mayCompress);
    QByteArray fixedValue(Type t, const QVariant &v);
    QByteArray longValue(const QByteArray &bytes);
    QByteArray rowBytes(const Layout &l, const QVariantList &values);
    bool writeTable(const Table &t, int tdefPage, int mapPage, bool system);
    bool writeDefinition(const Table &t, const Layout &l, int page, int mapPage, bool system);
    bool flushLongValues();
    Page header() const;

    Format format_;
    File file_;
    Options options_;
    RowPage longValues_ = RowPage::longValues(format_);
    int longValuePage_ = -1;
    bool ok_ = true;
};

// A text as the version keeps it; Jet 3 fails the whole file on a character its code
// page cannot hold.
QByteArray Writer::text(const QString &s, bool mayCompress)
{
    if (!jet3())
        return encodeText(s, mayCompress);
    const std::optional<QByteArray> bytes = Jet3::codePage936(s);
    ok_ = ok_ && bytes.has_value();
    return bytes.value_or(QByteArray());
}

QByteArray Writer::fixedValue(Type t, const QVariant &v)
{
    QByteArray b(fixedSize(t), '\0');
    auto *p = reinterpret_cast<uchar *>(b.data());
    switch (t) {
    case Type::Byte: p[0] = uchar(v.toInt()); break;
    case Type::Integer: put16(p, v.toInt()); break;
    case Type::Long: put32(p, v.toLongLong()); break;
    case Type::Currency: qToLittleEndian<qint64>(std::llround(v.toDouble() * 10000.0), p); break;
    case Type::Single: qToLittleEndian<float>(float(v.toDouble()), p); break;
    case Type::Double: qToLittleEndian<double>(v.toDouble(), p); break;
    case Type::DateTime:
        qToLittleEndian<double>(v.typeId() == QMetaType::QDateTime ? dayNumber(v.toDateTime()) : v.toDouble(), p);
        break;
    case Type::Numeric: { // scale 4: a sign byte, then 16 bytes, the most significant word first
        const double scaled = std::round(std::fabs(v.toDouble()) * 10000.0);
        p[0] = v.toDouble() < 0 ? 0x80 : 0;
        put32(p + 1 + 8, qint64(std::floor(scaled / 4294967296.0)));
        put32(p + 1 + 12, qint64(std::fmod(scaled, 4294967296.0)));
        break;
    }
    default: break;
    }
    return b;
}

bool Writer::flushLongValues()
{
    if (longValuePage_ >= 0)
        ok_ = ok_ && file_.write(longValuePage_, longValues_.bytes());
    longValues_ = RowPage::longValues(format_);
    longValuePage_ = -1;
    return ok_;
}

// The 12-byte head of a long value and, when it is short, the value itself.
QByteArray Writer::longValue(const QByteArray &bytes)
{
    QByteArray head(12, '\0');
    auto *h = reinterpret_cast<uchar *>(head.data());
    const qint64 n = bytes.size();
    if (n <= kInlineLongValue) {
        put32(h, n | 0x80000000u);
        return head + bytes;
    }
    if (n <= format_.page - format_.dataHeader - 2) { // one row of a long-value page
        if (!longValues_.fits(int(n)))
            flushLongValues();
        if (longValuePage_ < 0)
            longValuePage_ = file_.allocate();
        const int row = longValues_.add(bytes);
        put32(h, n | 0x40000000u);
        put32(h + 4, (qint64(longValuePage_) << 8) | row);
        return head;
    }
    // A chain: a page of its own for each piece, each row naming the next.
    const int chunk = format_.page - format_.dataHeader - 2 - 4;
    const int pieces = int((n + chunk - 1) / chunk);
    QList<int> pages;
    for (int i = 0; i < pieces; ++i)
        pages << file_.allocate();
    for (int i = 0; i < pieces; ++i) {
        RowPage page = RowPage::longValues(format_);
        QByteArray row(4, '\0');
        put32(reinterpret_cast<uchar *>(row.data()), i + 1 < pieces ? qint64(pages[i + 1]) << 8 : 0);
        page.add(row + bytes.mid(qint64(i) * chunk, chunk));
        ok_ = ok_ && file_.write(pages[i], page.bytes());
    }
    put32(h, n);
    put32(h + 4, qint64(pages[0]) << 8);
    return head;
}

// A row: the column count, the fixed columns, the variable ones, the end of the data,
// the variable columns' offsets from the last to the first, their count, and the null
// mask (a Yes/No value is its bit there). Jet 3 counts and offsets are one byte each
// (see Jet3::finishRow), and a row without variable columns ends at its fixed ones.
QByteArray Writer::rowBytes(const Layout &l, const QVariantList &values)
{
    const int n = int(l.columns.size());
    QByteArray row(format_.countBytes + l.fixedBytes, '\0');
    row[0] = char(n & 0xff);
    if (format_.countBytes == 2)
        row[1] = char(n >> 8);
    QByteArray mask((n + 7) / 8, '\0');
    QList<int> offsets;
    for (int i = 0; i < n; ++i) {
        const Column &c = l.columns[i];
        const QVariant v = values.value(i);
        const bool present = c.type == Type::YesNo ? v.toBool() : v.isValid();
        if (present)
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        if (l.fixedOffset[i] >= 0) {
            if (v.isValid() && c.type != Type::YesNo)
                row.replace(format_.countBytes + l.fixedOffset[i], fixedSize(c.type), fixedValue(c.type, v));
            continue;
        }
        offsets << int(row.size());
        if (!v.isValid())
            continue;
        QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                : text(v.toString(), c.type == Type::Text || v.toString().size() <= 1024);
        row += c.type == Type::Text ? bytes : longValue(bytes);
    }
    if (jet3())
        return l.varCount == 0 ? row + mask : Jet3::finishRow(row, offsets, mask);
    offsets << int(row.size()); // the end of the data
    for (int i = int(offsets.size()) - 1; i >= 0; --i) {
        QByteArray o(2, '\0');
        put16(reinterpret_cast<uchar *>(o.data()), offsets[i]);
        row += o;
    }
    QByteArray count(2, '\0');
    put16(reinterpret_cast<uchar *>(count.data()), l.varCount);
    return row + count + mask;
}

// The definition's header: type 2, 1, then Jet 4's free space or Jet 3's "VC", and
// the next definition page (none); the column entries, then the column names.
bool Writer::writeDefinition(const Table &t, const Layout &l, int page, int mapPage, bool system)
{
    const Format &f = format_;
    Page p(f.page, 0);
    p[0] = 0x02;
    p[1] = 0x01;
    put32(&p[f.rowsAt], t.rowCount);
    p[f.kindAt] = system ? 0x53 : 0x4e;
    const int n = int(l.columns.size());
    put16(&p[f.maxColumnsAt], n);
    put16(&p[f.varColumnsAt], l.varCount);
    put16(&p[f.columnsAt], n);
    put32(&p[f.usageMapAt], qint64(mapPage) << 8); // usage map: row 0 of the map page
    put32(&p[f.freeMapAt], qint64(mapPage) << 8);  // free-space map: the same row
    int at = f.firstColumnAt;
    for (int i = 0; i < n; ++i, at += f.columnEntry) {
        const Column &c = l.columns[i];
        const bool text = c.type == Type::Text || c.type == Type::Memo;
        if (jet3() && c.type == Type::Numeric)
            return false; // Access 97 has no scaled decimals
        p[at] = uchar(c.code ? c.code : int(c.type));
        put16(&p[at + f.numberAt], i);
        put16(&p[at + f.varAt], std::max(l.varIndex[i], 0));
        put16(&p[at + f.idAt], i);
        if (c.type == Type::Numeric) {
            p[at + f.miscAt] = 28;    // precision
            p[at + f.miscAt + 1] = 4; // scale
        }
        if (jet3() && text)
            put16(&p[at + f.miscAt], kJet3.codePage);
        p[at + f.flagsAt] = uchar(0x02 | (isFixed(c.type) ? 0x01 : 0));
        if (!jet3() && text)
            p[at + f.flagsAt + 1] = 0x01; // compressed text allowed
        put16(&p[at + f.fixedAt], std::max(l.fixedOffset[i], 0));
        put16(&p[at + f.lengthAt], c.type == Type::Text ? f.textLength : fixedSize(c.type));
    }
    for (const Column &c : l.columns) {
        const QByteArray name = jet3() ? Jet3::codePage936(c.name).value_or(QByteArray()) : encodeText(c.name, false);
        if (name.isEmpty() || name.size() > (f.nameLengthBytes == 1 ? 255 : 0xffff) ||
            at + f.nameLengthBytes + name.size() + 2 > f.page)
            return false;
        p[at] = uchar(name.size() & 0xff);
        if (f.nameLengthBytes == 2)
            p[at + 1] = uchar(name.size() >> 8);
        std::memcpy(&p[at + f.nameLengthBytes], name.constData(), name.size());
        at += f.nameLengthBytes + int(name.size());
    }
    put16(&p[at], 0xffff);
    at += 2;
    put32(&p[8], at);
    if (jet3())
        std::memcpy(&p[2], "VC", 2);
    else
        put16(&p[2], f.page - at);
    return file_.write(page, p);
}

// The usage map: type 0, the first page it covers, one bit per page from there; none
// at all (0 bytes) for the table the options name.
QByteArray usageMap(const QList<int> &dataPages)
{
    const int first = dataPages.isEmpty() ? 0 : dataPages.first();
    const int last = dataPages.isEmpty() ? 0 : dataPages.last();
    QByteArray map(5 + (last - first) / 8 + 1, '\0');
    put32(reinterpret_cast<uchar *>(map.data()) + 1, first);
    for (int pg : dataPages)
        map[5 + (pg - first) / 8] = char(map[5 + (pg - first) / 8] | (1 << ((pg - first) % 8)));
    return map;
}

bool Writer::writeTable(const Table &t, int tdefPage, int mapPage, bool system)
{
    const Layout l = layoutOf(t.columns);
    if (!writeDefinition(t, l, tdefPage, mapPage, system))
        return false;
    QList<int> dataPages;
    RowPage page{format_, quint32(tdefPage)};
    auto flush = [&] {
        if (page.rows() == 0)
            return;
        dataPages << file_.allocate();
        ok_ = ok_ && file_.write(dataPages.last(), page.bytes());
        page = RowPage(format_, quint32(tdefPage));
    };
    for (qint64 r = 0; r < t.rowCount && ok_; ++r) {
        const QByteArray row = rowBytes(l, t.row(r));
        if (row.isEmpty() || row.size() > format_.page - format_.dataHeader - 2)
            return false;
        if (!page.fits(int(row.size())))
            flush();
        page.add(row);
    }
    flush();
    flushLongValues();
    RowPage mapRows(format_, 0);
    mapRows.add(t.name == options_.emptyUsageMapOf ? QByteArray() : usageMap(dataPages));
    return ok_ && file_.write(mapPage, mapRows.bytes());
}

// The header: Jet 4 keeps the password in UCS-2, masked again with the creation
// date's whole days; Jet 3 keeps its bytes as they are.
Page Writer::header() const
{
    const Format &f = format_;
    Page p(f.page, 0);
    const char magic[] = "\x00\x01\x00\x00Standard Jet DB";
    std::memcpy(p.data(), magic, 20);
    put32(&p[0x14], jet3() ? 0 : 1);
    put16(&p[0x3c], f.codePage);
    put32(&p[0x3e], options_.encodingKey);
    const QString &password = options_.password;
    for (int i = 0; i < password.size() && i < 20; ++i) {
        if (jet3())
            p[0x42 + i] = uchar(password[i].toLatin1());
        else
            put16(&p[0x42 + 2 * i], password[i].unicode());
    }
    if (!jet3()) {
        const double created = 45292.375; // 2024-01-01 09:00
        qToLittleEndian<double>(created, &p[0x72]);
        uchar mask[4];
        qToLittleEndian<qint32>(qint32(created), mask);
        for (int i = 0; i < f.passwordBytes; ++i)
            p[0x42 + i] ^= mask[i % 4];
    }
    const uchar key[] = {0xc7, 0xda, 0x39, 0x6b};
    rc4(&p[0x18], f.maskedHeader, key, 4);
    return p;
}

bool Writer::run(const QList<Table> &tables)
{
    if (jet3() && QString::fromLatin1(options_.password.toLatin1()) != options_.password)
        return false;
    const int userTables = int(tables.size());
    file_.reserve(kFirstMapPage + userTables + 1);
    // The catalog first names its own pages, then each table's definition page.
    const Table catalogDefinition{QStringLiteral("MSysObjects"),
                                  {{QStringLiteral("Id"), Type::Long},
                                   {QStringLiteral("ParentId"), Type::Long},
                                   {QStringLiteral("Name"), Type::Text},
                                   {QStringLiteral("Type"), Type::Integer},
                                   {QStringLiteral("Flags"), Type::Long},
                                   {QStringLiteral("LvProp"), Type::Ole}},
                                  userTables,
                                  {}};
    QList<QVariantList> catalogRows;
    for (int i = 0; i < userTables; ++i) {
        const int tdef = file_.allocate();
        catalogRows << QVariantList{tdef, 0x0f000001, tables[i].name, 1, 0,
                                    options_.properties.isEmpty() ? QVariant() : QVariant(options_.properties)};
        if (!writeTable(tables[i], tdef, kFirstMapPage + 1 + i, false))
            return false;
    }
    Table catalog = table(catalogDefinition.name, catalogDefinition.columns, catalogRows);
    const Layout l = layoutOf(catalog.columns);
    if (!writeDefinition(catalog, l, kMsysObjectsPage, kFirstMapPage, true))
        return false;
    RowPage rows{format_, kMsysObjectsPage};
    for (const QVariantList &r : catalogRows) {
        const QByteArray row = rowBytes(l, r);
        if (row.isEmpty() || !rows.fits(int(row.size())))
            return false;
        rows.add(row);
    }
    RowPage mapRows(format_, 0);
    mapRows.add(options_.emptyUsageMapOf == catalog.name ? QByteArray() : usageMap({kCatalogPage}));
    return ok_ && file_.write(kCatalogPage, rows.bytes()) && file_.write(kFirstMapPage, mapRows.bytes()) &&
           file_.write(1, Page(format_.page, 0)) && file_.write(0, header());
}

} // namespace

bool write(const QString &path, const QList<Table> &tables, const Options &options)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Writer w(f, options);
    return w.run(tables);
}

// "MR2\0", then chunks: a 4-byte length (the chunk's whole), a 2-byte type (0x80 the
// property names, 0 a table's properties), and their body. A property: its length, a
// flag byte, its type, the index of its name, the value's length, the value.
QByteArray propertyBlob(const QString &description)
{
    auto chunk = [](int type, const QByteArray &body) {
        QByteArray c(6, '\0');
        put32(reinterpret_cast<uchar *>(c.data()), 6 + body.size());
        put16(reinterpret_cast<uchar *>(c.data()) + 4, type);
        return c + body;
    };
    auto len16 = [](int n) {
        QByteArray b(2, '\0');
        put16(reinterpret_cast<uchar *>(b.data()), n);
        return b;
    };
    const QByteArray name = encodeText(QStringLiteral("Description"), false);
    const QByteArray value = encodeText(description, false);
    const QByteArray names = len16(int(name.size())) + name;
    QByteArray property = len16(8 + int(value.size())) + QByteArray(1, '\0') + QByteArray(1, char(Type::Memo)) +
                          len16(0) + len16(int(value.size())) + value;
    QByteArray table(4, '\0'); // the length of the chunk's name block, then the name (none)
    put32(reinterpret_cast<uchar *>(table.data()), 6);
    table += len16(0) + property;
    return QByteArray("MR2\0", 4) + chunk(0x80, names) + chunk(0x00, table);
}

Table table(const QString &name, const QList<Column> &columns, const QList<QVariantList> &rows)
{
    return {name, columns, rows.size(), [rows](qint64 i) { return rows[i]; }};
}

double dayNumber(const QDateTime &wallClock)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(wallClock.date());
    const double fraction = QTime(0, 0).secsTo(wallClock.time()) / 86400.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

} // namespace JetWriter
