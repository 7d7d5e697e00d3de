/*
 * Serves Access tables to SQLite as read-only virtual tables that are scanned from start to end.
 * expose registers a module that carries the JetReader, and each CREATE VIRTUAL TABLE then runs
 * connect, which declares the columns and keeps the reader's pointer. For a query, filter gives
 * the cursor a new row reader and steps to its first row; SQLite then calls eof, column, rowid and
 * next. A read problem makes the running statement fail instead of ending early.
 */
#include "records/copy/jet_tables.h"

#include "records/ado_types.h"
#include "records/file/file_handle.h"
#include "records/copy/jet_reader.h"
#include "records/text/sql_text.h"

#include <atomic>
#include <memory>

#include <sqlcipher/sqlite3.h>

namespace records::JetTables {

namespace {

// SQLite holds pointers to base and the callbacks cast them back, so base must stay the first
// member, here and in Cursor.
struct Table {
    sqlite3_vtab base{};
    const JetReader *source = nullptr;
    QString name;
    qint64 rows = 0;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<JetReaderRows> rows;
    bool atEnd = true;
};

const char *problemText(JetSource::Problem p)
{
    return p == JetSource::Problem::InvalidText ? "text not valid in its code page" : "the Access file is damaged";
}

// The engine's table for one Access table: argument 3 is its name.
int connect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **error)
{
    const auto *source = static_cast<const JetReader *>(aux);
    // The first three arguments are the module, database and table names. Since connect is also
    // xCreate, SQLite lets a query name the module itself as a table, and that call brings only
    // those three.
    if (argc < 4)
        return SQLITE_ERROR;
    // The argument arrives as raw SQL text: 'A''B' loses its outer quotes, then the doubled one,
    // and gives A'B.
    QString name = QString::fromUtf8(argv[3]);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    QStringList columns;
    for (const JetSource::Column &c : source->columns(name))
        columns << SqlText::quotedName(c.name) + QLatin1Char(' ') + AdoType::declaredType(c.type);
    if (columns.isEmpty()) {
        *error = sqlite3_mprintf("no table %s in the Access file", argv[3]);
        return SQLITE_ERROR;
    }
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QLatin1Char(','))).toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto *t = new Table;
    t->source = source;
    t->name = name;
    t->rows = source->rowCount(name);
    *out = &t->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<Table *>(vtab);
    return SQLITE_OK;
}

// Rows come in the order of their row numbers: an ORDER BY rowid needs no sort.
int bestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const auto *t = reinterpret_cast<Table *>(vtab);
    info->estimatedCost = double(t->rows) + 1;
    // A negative iColumn means the rowid. Only a lone ascending term counts as sorted, and WHERE
    // terms are left for SQLite to check.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn < 0 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int open(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = &(new Cursor)->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor *cur)
{
    delete reinterpret_cast<Cursor *>(cur);
    return SQLITE_OK;
}

int fail(sqlite3_vtab_cursor *cur, JetSource::Problem p)
{
    // SQLite releases zErrMsg with sqlite3_free, so the text must come from sqlite3_mprintf.
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", problemText(p));
    return SQLITE_ERROR;
}

int next(sqlite3_vtab_cursor *cur)
{
    auto *c = reinterpret_cast<Cursor *>(cur);
    // False means the end or a problem, so problem() has to decide; otherwise a damaged table
    // would look like a shorter one.
    c->atEnd = !c->rows->next();
    return c->rows->problem() == JetSource::Problem::None ? SQLITE_OK : fail(cur, c->rows->problem());
}

int filter(sqlite3_vtab_cursor *cur, int, const char *, int, sqlite3_value **)
{
    auto *c = reinterpret_cast<Cursor *>(cur);
    const auto *t = reinterpret_cast<Table *>(cur->pVtab);
    // SQLite may filter the same cursor again, as for the inner table of a join; a new reader
    // starts over at the first row.
    c->rows = t->source->rows(t->name);
    if (!c->rows)
        return fail(cur, JetSource::Problem::Damaged);
    return next(cur);
}

int eof(sqlite3_vtab_cursor *cur) { return reinterpret_cast<Cursor *>(cur)->atEnd; }

int column(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int i)
{
    auto *c = reinterpret_cast<Cursor *>(cur);
    const QVariant v = c->rows->value(i);
    // Tested before the conversion, since an unreadable value could otherwise pass for a null.
    if (c->rows->problem() != JetSource::Problem::None) {
        sqlite3_result_error(ctx, problemText(c->rows->problem()), -1);
        return SQLITE_ERROR;
    }
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString s = v.toString();
        // The length is in bytes, so three UTF-16 units give 6. SQLITE_TRANSIENT makes SQLite copy
        // the text before s is destroyed.
        sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *out)
{
    *out = reinterpret_cast<Cursor *>(cur)->rows->rowNumber();
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module m{};
    m.xCreate = connect;
    // The tables keep no data of their own in the database, so creating equals connecting and
    // dropping equals disconnecting. xUpdate stays null, which makes SQLite refuse writes.
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module kModule = makeModule();

} // namespace

bool expose(sqlite3 *db, const QString &schema, const JetReader &source, const QStringList &tables)
{
    // A module name of its own for each source: the engine keeps a module as long as
    // the handle, and never lets a name be taken twice.
    static std::atomic<int> made{0};
    const QByteArray module = "velmora_jet_" + QByteArray::number(++made);
    if (sqlite3_create_module_v2(db, module.constData(), &kModule, const_cast<JetReader *>(&source), nullptr) != SQLITE_OK)
        return false;
    for (const QString &table : tables) {
        QString quotedArg = table;
        quotedArg.replace(QLatin1Char('\''), QStringLiteral("''"));
        // One arg call with all four values replaces them in a single pass, so a %1 inside a table
        // name is not expanded again.
        const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE %1.%2 USING %3('%4')")
                                   .arg(SqlText::quotedName(schema), SqlText::quotedName(table),
                                        QString::fromLatin1(module), quotedArg)
                                   .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace records::JetTables
