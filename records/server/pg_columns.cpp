/*
 * Maps the columns of a libpq result to the ones shown to callers, and turns the server's text
 * values into QVariants. PgColumns::of() records for each shown column its place in the result,
 * and a caller passes that place, not the shown index, to value().
 */
#include "records/server/pg_columns.h"

#include "records/server/pg_engine.h"

#include <libpq-fe.h>

namespace records {

namespace {

// The catalog's type names in the words the recordset's type codes are read from:
// the schema's domains (datetime, longtext) keep their names.
QString declaredName(const QString &catalogName)
{
    if (catalogName == QLatin1String("bytea"))
        return QStringLiteral("BLOB");
    if (catalogName == QLatin1String("real"))
        return QStringLiteral("SINGLE");
    return catalogName;
}

} // namespace

PgColumns PgColumns::of(PgEngine *engine, const PGresult *described)
{
    PgColumns c;
    for (int i = 0; i < PQnfields(described); ++i) {
        const QString name = QString::fromUtf8(PQfname(described, i));
        const Oid table = PQftable(described, i);
        // A computed column has no table, so one that happens to be called rowid is still shown.
        // Skipping shifts the numbering: for a result of rowid, a, b the shown column 0 is a and
        // at[0] is 1.
        if (table != InvalidOid && name == QLatin1String("rowid"))
            continue; // the hidden row identity
        c.at << i;
        c.names << name;
        c.declared << (table == InvalidOid ? QString() : declaredName(engine->declaredType(table, PQftablecol(described, i))));
    }
    return c;
}

QVariant PgColumns::value(const PGresult *result, int row, int column)
{
    // This must come first: libpq gives an empty string for a null, which would otherwise read as
    // 0 or as empty text.
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case PgType::kInt2:
    case PgType::kInt4:
    case PgType::kInt8:
    case PgType::kOid:
        return QVariant::fromValue<qint64>(QByteArray(text).toLongLong());
    case PgType::kFloat4:
    case PgType::kFloat8:
    case PgType::kNumeric:
        return QByteArray(text).toDouble();
    case PgType::kBool:
        return QVariant::fromValue<qint64>(text[0] == 't' ? 1 : 0);
    case PgType::kBytea: {
        // libpq allocates the decoded bytes, so they are copied into the QByteArray before
        // PQfreemem() releases them.
        size_t n = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &n);
        const QByteArray bytes(reinterpret_cast<const char *>(raw), static_cast<int>(n));
        PQfreemem(raw);
        return bytes;
    }
    default:
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

} // namespace records
