/*
 * Tells the two source formats apart and puts either behind the same schema name. A register file
 * is attached directly with its key; an Access file is opened by a JetReader, whose tables are
 * exposed in an attached in-memory database. Attached holds that reader in access_, which stays
 * null for a register file, and rowCount() chooses its way by it. The Attached object must outlive
 * the statements that read the schema.
 */
#include "records/copy/restore_source.h"

#include "records/file/file_handle.h"
#include "records/copy/jet_header.h"
#include "records/copy/jet_reader.h"
#include "records/copy/jet_tables.h"
#include "records/text/sql_text.h"

#include <QFile>

namespace Restore::Source {

namespace {

using Problem = records::JetSource::Problem;

Outcome fail(Status s, const QString &table = {}, const QString &column = {}) { return {s, table, column}; }

// The restore's word for what libmdb met in the file.
Outcome outcomeOf(Problem p, const QString &table = {})
{
    // There is no default label, so a compiler can warn when a new Problem is not handled. Damaged
    // shares the return after the switch with any value outside the enum.
    switch (p) {
    case Problem::None:
        return {};
    case Problem::NotJet:
    case Problem::WrongPassword:
        return fail(Status::SourceUnreadable);
    case Problem::Encoded:
        return fail(Status::SourceEncoded);
    case Problem::UnknownColumnType:
        return fail(Status::ColumnUnknown, table);
    case Problem::InvalidText:
        return fail(Status::TextInvalid, table);
    case Problem::Damaged:
        break;
    }
    return fail(Status::SourceDamaged, table);
}

// Opens an Access source and checks what can be checked without reading the rows.
Outcome openAccessFile(records::JetReader &jet, const QString &path, const QString &password)
{
    const Outcome opened = outcomeOf(jet.open(path, password));
    if (opened.status != Status::Done)
        return opened;
    // Every table is looked for before the columns of any are asked for, so the loop below deals
    // only with tables that exist.
    for (const QString &table : tableOrder())
        if (!jet.tables().contains(table))
            return fail(Status::TableMissing, table);
    // Type 0 marks a column of unknown type. Finding it here lets the outcome name the column,
    // which outcomeOf() cannot do.
    for (const QString &table : tableOrder())
        for (const records::JetSource::Column &c : jet.columns(table))
            if (c.type == 0)
                return fail(Status::ColumnUnknown, table, c.name);
    return {};
}

} // namespace

// Put into the SQL unquoted, so it must stay a plain identifier and differ from SQLite's own main
// and temp.
const QString &schema()
{
    static const QString name = QStringLiteral("velmora_source");
    return name;
}

// A file that cannot be opened gives false and is then treated as a register file, whose opening
// reports the failure.
bool isAccessFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && JetHeader::isJet(f.read(64));
}

// The reader lives only for this check; attach() opens the file anew with one of its own.
Outcome checkAccessFile(const QString &path, const QString &password)
{
    records::JetReader jet;
    const Outcome opened = openAccessFile(jet, path, password);
    if (opened.status != Status::Done)
        return opened;
    for (const QString &table : tableOrder()) {
        const Outcome read = outcomeOf(jet.readAll(table), table);
        if (read.status != Status::Done)
            return read;
    }
    return {};
}

Attached::Attached() = default;
Attached::~Attached() = default;

Outcome Attached::attach(records::FileHandle &db, const QString &path, const QString &password)
{
    // Path and password are bound as parameters, so quotes in them need no escaping.
    if (!isAccessFile(path))
        return db.exec(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(schema()), {path, password})
                   ? Outcome()
                   : fail(Status::SourceUnreadable);
    // Kept in the member because the exposed tables need the reader after attach() returns.
    access_ = std::make_unique<records::JetReader>();
    const Outcome opened = openAccessFile(*access_, path, password);
    if (opened.status != Status::Done)
        return opened;
    if (!db.exec(QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(schema())) ||
        !records::JetTables::expose(db.db(), schema(), *access_, tableOrder()))
        return fail(Status::SourceUnreadable);
    return {};
}

qint64 Attached::rowCount(records::FileHandle &db, const QString &table)
{
    if (access_)
        return access_->rowCount(table);
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1.%2").arg(schema(), SqlText::quotedName(table))).toLongLong();
}

void Attached::detach(records::FileHandle &db)
{
    // The schema goes first and the reader after it, so no exposed table is left without its
    // reader.
    db.exec(QStringLiteral("DETACH DATABASE %1").arg(schema()));
    access_.reset();
}

} // namespace Restore::Source
