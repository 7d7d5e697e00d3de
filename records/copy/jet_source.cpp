#include "records/copy/jet_source.h"

#include "records/ado_types.h"
#include "records/text/date_text.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

#include <iconv.h>
#include <mdbtools.h>

namespace records {

namespace {

using Problem = JetSource::Problem;

constexpr int kRowOffsetMask = 0x1fff;
constexpr quint32 kLongValueInline = 0x80000000u;
constexpr quint32 kLongValueOneRow = 0x40000000u;
constexpr quint32 kLongValueLength = 0x3fffffffu;

// The ADO code of a libmdb column type, as the restore's copy table knows them; 0
// for a type no Access version of these files writes.
int adoType(int jetType)
{
    switch (jetType) {
    case MDB_BOOL: return AdoType::Boolean;
    case MDB_BYTE: return AdoType::UnsignedTinyInt;
    case MDB_INT: return AdoType::SmallInt;
    case MDB_LONGINT: return AdoType::Integer;
    case MDB_MONEY: return AdoType::Currency;
    case MDB_FLOAT: return AdoType::Single;
    case MDB_DOUBLE: return AdoType::Double;
    case MDB_DATETIME: return AdoType::Date;
    case MDB_BINARY: return AdoType::VarBinary;
    case MDB_TEXT: return AdoType::VarWChar;
    case MDB_OLE: return AdoType::LongVarBinary;
    case MDB_MEMO: return AdoType::LongVarWChar;
    case MDB_REPID: return AdoType::Guid;
    case MDB_NUMERIC: return AdoType::Numeric;
    default: return 0;
    }
}

// The bytes a fixed-size value needs.
int fixedSize(int jetType)
{
    switch (jetType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT: case MDB_FLOAT: return 4;
    case MDB_MONEY: case MDB_DOUBLE: case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

MdbCatalogEntry *userTable(MdbHandle *mdb, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry) && wanted == entry->object_name)
            return entry;
    }
    return nullptr;
}

// libmdb copies a table's two page maps (the pages it owns, those with free space)
// from the rows its definition names without checking that they read: each must lie
// inside its page, on a page of the file.
bool mapRowsReadable(MdbHandle *mdb, unsigned long definitionPage, qint64 pages)
{
    const ssize_t pageSize = mdb->fmt->pg_size;
    if (mdb_read_pg(mdb, definitionPage) != pageSize || mdb->pg_buf[0] != 0x02)
        return false;
    const quint32 rows[] = {quint32(mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_usage_map_offset)),
                            quint32(mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_free_map_offset))};
    if ((rows[0] >> 8) == 0)
        return false;
    for (const quint32 pageRow : rows) {
        void *buf = nullptr;
        int offset = 0;
        size_t length = 0;
        if (qint64(pageRow >> 8) >= pages ||
            mdb_find_pg_row(mdb, int(pageRow), &buf, &offset, &length) != 0 || offset < 0 ||
            length > size_t(pageSize) || offset + qint64(length) > pageSize)
            return false;
    }
    return true;
}

// A usage map libmdb can walk: type 0 (the first page, then one bit a page) or type 1
// (pages of bits, each named by its number, all inside the file).
bool walkableUsageMap(const MdbTableDef *table, qint64 pages)
{
    const uchar *map = table->usage_map;
    const size_t size = table->map_sz;
    if (!map || size < 5)
        return false;
    if (map[0] == 0)
        return true;
    if (map[0] != 1)
        return false;
    for (size_t at = 1; at + 4 <= size; at += 4) {
        const quint32 page = qFromLittleEndian<quint32>(map + at);
        if (qint64(page) >= pages)
            return false;
    }
    return true;
}

// Jet 4 text: UCS-2, or its compressed form (0xff 0xfe, then runs of one-byte
// characters and of two-byte ones, a zero byte switching between them).
bool jet4Text(const uchar *p, int n, QString *out)
{
    out->clear();
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        out->reserve(n);
        bool oneByte = true;
        for (int i = 2; i < n;) {
            if (p[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                *out += QChar(char16_t(p[i++]));
            } else if (i + 1 < n) {
                *out += QChar(char16_t(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                return false; // half a character
            }
        }
    } else {
        if (n % 2)
            return false;
        out->resize(n / 2);
        for (int i = 0; i < n / 2; ++i)
            (*out)[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    }
    // A surrogate without its partner is no character.
    for (int i = 0; i < out->size(); ++i) {
        const QChar c = out->at(i);
        if (c.isHighSurrogate() && i + 1 < out->size() && out->at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// Jet 3 text in code page 936; false for bytes that are no text there.
bool jet3Text(iconv_t cd, const uchar *p, int n, QString *out)
{
    QByteArray utf8(n * 3 + 4, '\0');
    char *in = const_cast<char *>(reinterpret_cast<const char *>(p));
    size_t inLeft = size_t(n), outLeft = size_t(utf8.size());
    char *o = utf8.data();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft != 0)
        return false;
    *out = QString::fromUtf8(utf8.constData(), int(o - utf8.constData()));
    return true;
}

// A scaled decimal: a sign byte, then 16 bytes as four little-endian words, the most
// significant first.
double numericValue(const uchar *p, int scale)
{
    double v = 0;
    for (int w = 0; w < 4; ++w)
        v = v * 4294967296.0 + qFromLittleEndian<quint32>(p + 1 + 4 * w);
    v /= std::pow(10.0, std::clamp(scale, 0, 28));
    return (p[0] & 0x80) ? -v : v;
}

// The definition and columns of a table; null when its definition page is no such.
// libmdb keeps the page it read last when asked for one past the end of the file, so
// a page number is checked against the file first. libmdb walks the usage map (the
// pages the table owns) without looking at its length, and ends the process when a
// page it names cannot be read: a map it cannot walk is refused here.
MdbTableDef *readTable(MdbCatalogEntry *entry, qint64 pages)
{
    if (entry->table_pg == 0 || qint64(entry->table_pg) >= pages || !mapRowsReadable(entry->mdb, entry->table_pg, pages))
        return nullptr;
    MdbTableDef *table = mdb_read_table(entry);
    if (!table)
        return nullptr;
    if (!walkableUsageMap(table, pages) || table->num_cols == 0 || table->num_cols > MDB_MAX_COLS ||
        !mdb_read_columns(table) || table->columns->len != table->num_cols) {
        mdb_free_tabledef(table);
        return nullptr;
    }
    return table;
}

// Takes the row libmdb has just fetched apart again, into `fields`, each field checked
// to lie inside the row; false when the row does not read.
bool crackFetchedRow(MdbTableDef *table, std::vector<MdbField> &fields)
{
    MdbHandle *mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return false;
    start &= kRowOffsetMask;
    const int pageSize = int(mdb->fmt->pg_size);
    if (size == 0 || start + qint64(size) > pageSize)
        return false;
    fields.resize(table->num_cols);
    if (mdb_crack_row(table, start, size, fields.data()) < 0)
        return false;
    for (const MdbField &f : fields)
        if (!f.is_null && (f.siz < 0 || f.start < start || f.start + f.siz > start + int(size)))
            return false;
    return true;
}

int columnIndex(MdbTableDef *table, const char *name)
{
    for (unsigned i = 0; i < table->num_cols; ++i)
        if (!g_ascii_strcasecmp(static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i))->name, name))
            return int(i);
    return -1;
}

qint64 wholeNumber(const MdbField &f)
{
    if (f.is_null)
        return 0;
    const auto *p = static_cast<const uchar *>(f.value);
    return f.siz >= 4 ? qFromLittleEndian<qint32>(p) : f.siz >= 2 ? qFromLittleEndian<qint16>(p) : 0;
}

// The catalog, MSysObjects, read here rather than by mdb_read_catalog: that copies
// each object's property blob (LvProp, where Access keeps descriptions and formats)
// into a buffer of the handle's bind size whatever its length. Only each object's
// page, name, type and flags are read; its properties are never looked at.
bool readCatalog(MdbHandle *mdb, JetHeader::Version version, qint64 pages)
{
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    std::strcpy(objects.object_name, "MSysObjects");
    MdbTableDef *table = readTable(&objects, pages);
    if (!table)
        return false;
    const int id = columnIndex(table, "Id"), name = columnIndex(table, "Name");
    const int type = columnIndex(table, "Type"), flags = columnIndex(table, "Flags");
    iconv_t codePage = version == JetHeader::Version::Jet3 ? iconv_open("UTF-8", "CP936") : iconv_t(-1);
    bool ok = id >= 0 && name >= 0 && type >= 0 && flags >= 0;
    std::vector<MdbField> fields;
    mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;
    unsigned read = 0;
    mdb_rewind_table(table);
    while (ok && mdb_fetch_row(table)) {
        ++read;
        QString text;
        ok = crackFetchedRow(table, fields) && !fields[name].is_null &&
             (version == JetHeader::Version::Jet4
                  ? jet4Text(static_cast<const uchar *>(fields[name].value), fields[name].siz, &text)
                  : jet3Text(codePage, static_cast<const uchar *>(fields[name].value), fields[name].siz, &text));
        const QByteArray utf8 = text.toUtf8();
        if (!ok || utf8.isEmpty() || utf8.size() > MDB_MAX_OBJ_NAME) {
            ok = false;
            break;
        }
        auto *entry = static_cast<MdbCatalogEntry *>(g_malloc0(sizeof(MdbCatalogEntry)));
        entry->mdb = mdb;
        std::memcpy(entry->object_name, utf8.constData(), size_t(utf8.size()));
        entry->object_type = int(wholeNumber(fields[type]) & 0x7f);
        entry->table_pg = (unsigned long)(wholeNumber(fields[id]) & 0x00ffffff);
        entry->flags = int(wholeNumber(fields[flags]));
        g_ptr_array_add(mdb->catalog, entry);
        ++mdb->num_catalog;
    }
    // libmdb ends quietly at a page it cannot read.
    ok = ok && read == table->num_rows;
    if (codePage != iconv_t(-1))
        iconv_close(codePage);
    mdb_free_tabledef(table);
    return ok;
}

// A libmdb handle whose names (tables, columns) come in UTF-8 whatever the
// environment asks of libmdb (MDBICONV), with its catalog of tables read.
MdbHandle *openHandle(const QString &path, JetHeader::Version version, qint64 pages)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return nullptr;
    const char *stored = version == JetHeader::Version::Jet3 ? "CP936" : "UCS-2LE";
    mdb_iconv_close(mdb);
    mdb->iconv_in = iconv_open("UTF-8", stored);
    mdb->iconv_out = iconv_open(stored, "UTF-8");
    if (!readCatalog(mdb, version, pages)) {
        mdb_close(mdb);
        return nullptr;
    }
    return mdb;
}

} // namespace

struct JetRows::Handle {
    MdbHandle *mdb = nullptr;
    MdbTableDef *table = nullptr;
    std::vector<MdbField> fields;
    iconv_t codePage = iconv_t(-1);

    ~Handle()
    {
        if (codePage != iconv_t(-1))
            iconv_close(codePage);
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
    MdbColumn *column(int i) const { return static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i)); }
};

// ---- JetSource ----

JetSource::JetSource() = default;
JetSource::~JetSource() = default;

JetSource::Problem JetSource::open(const QString &path, const QString &password)
{
    const std::optional<JetHeader::Info> header = JetHeader::read(path);
    if (!header)
        return Problem::NotJet;
    if (!header->password.isEmpty() && header->password != password)
        return Problem::WrongPassword;
    const qint64 size = QFileInfo(path).size();
    if (size % header->pageSize != 0 || size < 3 * header->pageSize)
        return Problem::Damaged;
    path_ = path;
    header_ = *header;
    pages_ = size / header->pageSize;
    MdbHandle *mdb = openHandle(path, header->version, pages_);
    if (!mdb)
        return header->databaseKey ? Problem::Encoded : Problem::Damaged;
    Problem problem = Problem::None;
    for (unsigned i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        MdbTableDef *table = readTable(entry, pages_);
        if (!table) {
            problem = Problem::Damaged;
            break;
        }
        QList<Column> cols;
        for (unsigned c = 0; c < table->num_cols; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            cols.append({QString::fromUtf8(col->name), adoType(col->col_type)});
        }
        tables_ << QString::fromUtf8(entry->object_name);
        columns_ << cols;
        rowCounts_ << qint64(table->num_rows);
        mdb_free_tabledef(table);
    }
    mdb_close(mdb);
    // Encoded pages that libmdb cannot decode read as a catalog of nothing.
    if (problem == Problem::None && tables_.isEmpty() && header->databaseKey)
        problem = Problem::Encoded;
    return problem;
}

QList<JetSource::Column> JetSource::columns(const QString &table) const
{
    const int i = tables_.indexOf(table);
    return i < 0 ? QList<Column>() : columns_[i];
}

qint64 JetSource::rowCount(const QString &table) const
{
    const int i = tables_.indexOf(table);
    return i < 0 ? 0 : rowCounts_[i];
}

std::unique_ptr<JetRows> JetSource::rows(const QString &table) const
{
    auto h = std::make_unique<JetRows::Handle>();
    h->mdb = openHandle(path_, header_.version, pages_);
    MdbCatalogEntry *entry = h->mdb ? userTable(h->mdb, table) : nullptr;
    h->table = entry ? readTable(entry, pages_) : nullptr;
    if (!h->table)
        return nullptr;
    h->fields.resize(h->table->num_cols);
    if (header_.version == JetHeader::Version::Jet3)
        h->codePage = iconv_open("UTF-8", "CP936");
    mdb_rewind_table(h->table);
    return std::unique_ptr<JetRows>(new JetRows(std::move(h), header_.version, pages_));
}

JetSource::Problem JetSource::readAll(const QString &table) const
{
    const std::unique_ptr<JetRows> rows = this->rows(table);
    if (!rows)
        return Problem::Damaged;
    const int n = rows->columnCount();
    while (rows->next())
        for (int c = 0; c < n && rows->problem() == Problem::None; ++c)
            rows->value(c);
    return rows->problem();
}

// ---- JetRows ----

JetRows::JetRows(std::unique_ptr<Handle> handle, JetHeader::Version version, qint64 pages)
    : h_(std::move(handle)), version_(version), pages_(pages)
{
}

JetRows::~JetRows() = default;

int JetRows::columnCount() const { return int(h_->table->num_cols); }

bool JetRows::next()
{
    if (ended_ || problem_ != Problem::None)
        return false;
    if (!mdb_fetch_row(h_->table)) {
        ended_ = true;
        // libmdb ends quietly at a page it cannot read: a file cut off short reads
        // fewer rows than its table definition states.
        if (read_ != qint64(h_->table->num_rows))
            problem_ = Problem::Damaged;
        return false;
    }
    ++read_;
    if (read_ > qint64(h_->table->num_rows) || !crackCurrentRow()) {
        problem_ = Problem::Damaged;
        return false;
    }
    return true;
}

// libmdb has read the row into its page buffer but tells an empty value from a null
// one only to itself: the row is taken apart again here.
bool JetRows::crackCurrentRow()
{
    return crackFetchedRow(h_->table, h_->fields);
}

QVariant JetRows::fail(Problem p)
{
    if (problem_ == Problem::None)
        problem_ = p;
    return {};
}

QVariant JetRows::value(int i)
{
    if (i < 0 || i >= columnCount() || problem_ != Problem::None)
        return {};
    const MdbColumn *col = h_->column(i);
    const MdbField &f = h_->fields[i];
    if (col->col_type == MDB_BOOL) // kept in the null mask itself
        return QVariant::fromValue<qint64>(f.is_null ? 0 : 1);
    if (f.is_null)
        return {};
    const auto *p = static_cast<const uchar *>(f.value);
    const int n = f.siz;
    if (n < fixedSize(col->col_type))
        return fail(Problem::Damaged);
    switch (col->col_type) {
    case MDB_BYTE:
        return QVariant::fromValue<qint64>(p[0]);
    case MDB_INT:
        return QVariant::fromValue<qint64>(qFromLittleEndian<qint16>(p));
    case MDB_LONGINT:
        return QVariant::fromValue<qint64>(qFromLittleEndian<qint32>(p));
    case MDB_MONEY:
        return double(qFromLittleEndian<qint64>(p)) / 10000.0;
    case MDB_FLOAT:
        return double(qFromLittleEndian<float>(p));
    case MDB_DOUBLE:
        return qFromLittleEndian<double>(p);
    case MDB_NUMERIC:
        // libmdb 1.0 keeps the definition's precision byte in col_scale and its scale
        // byte in col_prec (its own numbers come out right by swapping them back).
        return numericValue(p, col->col_prec);
    case MDB_DATETIME: {
        // The stored days, not libmdb's text of them, which is wrong before 1899-12-30.
        const QDateTime dt = DateText::fromDayNumber(qFromLittleEndian<double>(p));
        return dt.isValid() ? QVariant(DateText::toStorage(dt)) : fail(Problem::Damaged);
    }
    case MDB_TEXT:
        return textValue(p, n);
    case MDB_MEMO: {
        QByteArray bytes;
        return longValue(p, n, &bytes) ? textValue(reinterpret_cast<const uchar *>(bytes.constData()), int(bytes.size()))
                                       : fail(Problem::Damaged);
    }
    case MDB_OLE: {
        QByteArray bytes;
        return longValue(p, n, &bytes) ? QVariant(bytes) : fail(Problem::Damaged);
    }
    default: // Binary, Rep ID: their bytes
        return QByteArray(reinterpret_cast<const char *>(p), n);
    }
}

QVariant JetRows::textValue(const uchar *p, int n)
{
    QString text;
    const bool ok = version_ == JetHeader::Version::Jet4 ? jet4Text(p, n, &text) : jet3Text(h_->codePage, p, n, &text);
    if (!ok)
        return fail(Problem::InvalidText);
    if (text.isNull())
        text = QStringLiteral(""); // empty, not null
    return text;
}

// A memo or OLE value: a 12-byte head (length and where the bytes are) followed by
// the bytes themselves, or pointing to one row of a long-value page, or to a chain of
// them, each starting with the page and row of the next.
bool JetRows::longValue(const uchar *p, int n, QByteArray *out)
{
    if (n < MDB_MEMO_OVERHEAD)
        return false;
    const quint32 head = qFromLittleEndian<quint32>(p);
    const qint64 length = head & kLongValueLength;
    if (head & kLongValueInline) {
        if (n - MDB_MEMO_OVERHEAD < length)
            return false;
        *out = QByteArray(reinterpret_cast<const char *>(p + MDB_MEMO_OVERHEAD), int(length));
        return true;
    }
    // A chain can be no longer than the file has pages; a loop in it ends there.
    qint32 where = qFromLittleEndian<qint32>(p + 4);
    const bool oneRow = head & kLongValueOneRow;
    out->clear();
    for (qint64 hops = 0; out->size() < length; ++hops) {
        void *buf = nullptr;
        int off = 0;
        size_t len = 0;
        if (where == 0 || hops > pages_ || mdb_find_pg_row(h_->mdb, where, &buf, &off, &len) != 0)
            return false;
        if (off < 0 || off + qint64(len) > h_->mdb->fmt->pg_size)
            return false;
        const char *row = static_cast<const char *>(buf) + off;
        if (oneRow) {
            if (qint64(len) < length)
                return false;
            *out = QByteArray(row, int(length));
            return true;
        }
        if (len < 4)
            return false;
        where = qFromLittleEndian<qint32>(row);
        out->append(row + 4, int(len) - 4);
    }
    return out->size() == length;
}

} // namespace records
