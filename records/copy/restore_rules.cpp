#include "records/copy/restore_rules.h"

#include "records/ado_types.h"
#include "records/file/file_handle.h"
#include "records/password.h"
#include "records/schema.h"
#include "records/text/sql_text.h"

#include <QPair>

#include <sqlcipher/sqlite3.h>

namespace Restore::Rules {

namespace {

const QString kPasswordColumn = QStringLiteral("用户密码");

// velmora_password(x): a stored hash unchanged; any other text (a null as the empty
// text) replaced by its hash, so the account signs in with that text.
void passwordValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *raw = sqlite3_value_text(argv[0]);
    const QString text = raw ? QString::fromUtf8(reinterpret_cast<const char *>(raw), sqlite3_value_bytes(argv[0])) : QString();
    const QByteArray out = (PasswordHash::isHash(text) ? text : PasswordHash::make(text)).toUtf8();
    if (out.isEmpty()) {
        sqlite3_result_error(ctx, "password hash failed", -1);
        return;
    }
    sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
}

// The expression that reads source column `col` by the type of that column; empty
// when the type is one the restore does not copy.
QString copiedValue(const QString &col, int type)
{
    switch (type) {
    case 202: case 8: case 130: case 200: case 201: case 203: // texts
        return QStringLiteral("CAST(%1 AS TEXT)").arg(col);
    case AdoType::Numeric: case AdoType::Double: case AdoType::Currency:
        return QStringLiteral("CAST(%1 AS REAL)").arg(col);
    case AdoType::Date: // kept in its stored form
        return col;
    case AdoType::Integer:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(col);
    case AdoType::LongVarBinary: case AdoType::Binary: // long binary; the engine reports its blobs as binary
        return QStringLiteral("COALESCE(CAST(%1 AS BLOB), X'')").arg(col);
    case AdoType::Boolean:
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 THEN -1 ELSE 0 END").arg(col);
    default:
        return {};
    }
}

} // namespace

QList<CopiedColumn> matchedColumns(records::FileHandle &db, const QString &schema, const QString &table,
                                   const QStringList &targetColumns)
{
    const auto source = db.columns(schema, table);
    QList<CopiedColumn> matched;
    for (const QString &name : targetColumns) {
        for (const auto &[sourceName, sourceType] : source) {
            if (sourceName != name)
                continue;
            const int type = AdoType::fromDeclaredType(sourceType, QVariant());
            QString value = copiedValue(SqlText::quotedName(sourceName), type);
            if (value.isEmpty())
                continue;
            if (table == Schema::kUsers && name == kPasswordColumn)
                value = QStringLiteral("velmora_password(%1)").arg(value);
            matched.append({name, value, type});
        }
    }
    return matched;
}

void installPasswordRule(records::FileHandle &db)
{
    sqlite3_create_function(db.db(), "velmora_password", 1, SQLITE_UTF8, nullptr, passwordValue, nullptr, nullptr);
}

} // namespace Restore::Rules
