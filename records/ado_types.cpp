/*
 * Translates between declared column types and numeric type codes, in both directions. Reading is
 * lenient, by prefix, while writing gives one fixed name per code, chosen so that reading it again
 * returns the same code.
 */
#include "records/ado_types.h"

namespace AdoType {

int fromDeclaredType(const QString &declaredType, const QVariant &sample)
{
    const QString t = declaredType.trimmed().toUpper();
    // Without a declared type the sample value decides: a 64-bit integer gives Integer, a byte
    // array Binary, and null or text VarWChar.
    if (t.isEmpty()) {
        switch (sample.typeId()) {
        case QMetaType::LongLong:
            return Integer;
        case QMetaType::Double:
            return Double;
        case QMetaType::QByteArray:
            return Binary;
        default:
            return VarWChar;
        }
    }
    struct Rule {
        const char *prefix;
        int code;
    };
    // Longest names first, so LONGTEXT is not taken for LONG.
    static const Rule rules[] = {
        {"LONGTEXT", LongVarWChar}, {"LONGBINARY", LongVarBinary}, {"VARBINARY", VarBinary}, {"GUID", Guid},
        {"MEMO", LongVarWChar},  {"DATETIME", Date},     {"DATE", Date},
        {"TIMESTAMP", Timestamp},   {"CURRENCY", Currency}, {"DOUBLE", Double},     {"REAL", Double},
        {"FLOAT", Double},          {"SINGLE", Single},     {"BIGINT", BigInt},       {"SMALLINT", SmallInt}, {"TINYINT", UnsignedTinyInt}, {"BYTE", UnsignedTinyInt},     {"NUMERIC", Numeric},
        {"DECIMAL", Numeric},       {"INTEGER", Integer},   {"LONG", Integer},      {"INT", Integer},
        {"BIT", Boolean},           {"BOOLEAN", Boolean},   {"BLOB", Binary},       {"VARCHAR", VarWChar},
        {"TEXT", VarWChar},         {"CHAR", VarWChar},
    };
    // The first matching prefix wins, so a length in brackets is ignored: "varchar(50)" is
    // upper-cased, matches VARCHAR and gives 202. With LONG ahead of LONGTEXT, "LONGTEXT" would
    // give 3 instead of 203. A new entry must stand before any shorter one that begins it.
    for (const Rule &r : rules)
        if (t.startsWith(QLatin1String(r.prefix)))
            return r.code;
    // An unknown name counts as text.
    return VarWChar;
}

QString declaredType(int code)
{
    switch (code) {
    case VarWChar: return QStringLiteral("VARCHAR(255)");
    case LongVarWChar: return QStringLiteral("LONGTEXT");
    case Integer: return QStringLiteral("INTEGER");
    case SmallInt: return QStringLiteral("SMALLINT");
    case UnsignedTinyInt: return QStringLiteral("TINYINT");
    case Single: return QStringLiteral("SINGLE");
    case Double: return QStringLiteral("DOUBLE");
    case Currency: return QStringLiteral("CURRENCY");
    case Numeric: return QStringLiteral("NUMERIC");
    case Date: return QStringLiteral("DATETIME");
    case Boolean: return QStringLiteral("BIT");
    case LongVarBinary: return QStringLiteral("LONGBINARY");
    case VarBinary: return QStringLiteral("VARBINARY");
    case Guid: return QStringLiteral("GUID");
    // Codes without a name here, such as BigInt or Binary, give an empty string, which
    // fromDeclaredType() would treat as a computed column.
    default: return {};
    }
}

} // namespace AdoType
