#pragma once
// Writes small Access database files in the Jet 4 format (4 KB pages, Access 2000 to
// 2003) or the Jet 3 format (2 KB pages, Access 97, text in code page 936) for tests
// and benchmarks: no program on Linux writes them. It writes what a reader needs and no
// more: the header (with an optional database password, and optionally every page
// encoded as Access encodes them), the catalog MSysObjects, and for each table its
// definition, a usage map and its data pages; long text and OLE values inline, in one
// long-value row or in a chain of them; optionally a property blob for each table, as
// Access keeps descriptions and formats. No indexes.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace JetWriter {

// The column types as Access numbers them in a table definition.
enum class Type : int {
    YesNo = 0x01,
    Byte = 0x02,
    Integer = 0x03,  // 16 bits
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Numeric = 0x10,
};

struct Column {
    QString name;
    Type type;
    int code = 0; // written instead of `type` when not 0 (a type no Access writes)
};

// Values: a null QVariant for null; bool for Yes/No; whole numbers; double (Currency,
// Single, Double, Numeric with scale 4, DateTime as its day number, see dayNumber);
// QDateTime for DateTime;
// QString for Text and Memo; QByteArray for OLE, or for Text and Memo to write those
// bytes as they are.
struct Table {
    QString name;
    QList<Column> columns;
    qint64 rowCount = 0;
    std::function<QVariantList(qint64)> row; // row i, 0-based
};

enum class Version { Jet3, Jet4 };

struct Options {
    QString password;        // kept in the header, masked as the version masks it (Jet 3: Latin-1 only)
    quint32 encodingKey = 0; // not 0: every page after the first encoded with it
    QByteArray properties;   // each user table's MSysObjects.LvProp value (see propertyBlob)
    QString emptyUsageMapOf; // a table (or MSysObjects) whose usage map is 0 bytes long
    Version version = Version::Jet4;
};

// A well-formed property blob as Access writes one into MSysObjects.LvProp: the names
// chunk, then the table's own properties, here one Description text.
QByteArray propertyBlob(const QString &description);

// Writes `path`; false when it could not be written, or when it would not be what was
// asked for: a Jet 3 text or name with a character code page 936 lacks, a Jet 3
// Numeric column (Access 97 has none), a Jet 3 password that is not Latin-1.
bool write(const QString &path, const QList<Table> &tables, const Options &options = {});

// A table whose rows are all given.
Table table(const QString &name, const QList<Column> &columns, const QList<QVariantList> &rows);

// How Access keeps a date: days since 1899-12-30, the time of day as a fraction
// counted forward from the day's start (so 1899-12-29 06:00 is -1.25).
double dayNumber(const QDateTime &wallClock);

} // namespace JetWriter
