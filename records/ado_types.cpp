#include "records/ado_types.h"

namespace AdoType {

int fromDeclaredType(const QString &declaredType, const QVariant &sample)
{
    const QString t = declaredType.trimmed().toUpper();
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
        {"LONGTEXT", LongVarWChar}, {"MEMO", LongVarWChar},  {"DATETIME", Date},     {"DATE", Date},
        {"TIMESTAMP", Timestamp},   {"CURRENCY", Currency}, {"DOUBLE", Double},     {"REAL", Double},
        {"FLOAT", Double},          {"SINGLE", Single},     {"BIGINT", BigInt},       {"SMALLINT", SmallInt}, {"TINYINT", UnsignedTinyInt}, {"BYTE", UnsignedTinyInt},     {"NUMERIC", Numeric},
        {"DECIMAL", Numeric},       {"INTEGER", Integer},   {"LONG", Integer},      {"INT", Integer},
        {"BIT", Boolean},           {"BOOLEAN", Boolean},   {"BLOB", Binary},       {"VARCHAR", VarWChar},
        {"TEXT", VarWChar},         {"CHAR", VarWChar},
    };
    for (const Rule &r : rules)
        if (t.startsWith(QLatin1String(r.prefix)))
            return r.code;
    return VarWChar;
}

} // namespace AdoType
