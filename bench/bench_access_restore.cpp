// How long a restore from an office's old Access file takes, against its two parts
// done alone: libmdb reading every row of the same file (every column bound, as
// libmdb's own programs read), and the engine copying the same rows with INSERT ...
// SELECT from an attached file of its own in one transaction. Also prints the part of
// the restore spent checking the source before anything changes.
//
//   build/bench/bench_access_restore [documents] [hand-overs per document]
#include "bench/bench_register.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/copy/jet_reader.h"
#include "records/copy/restore.h"
#include "tests/support/access_register.h"
#include "tools/shipped_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <mdbtools.h>

namespace {


// libmdb alone: every row of the five tables fetched with every column bound.
bool libmdbReadsEveryRow(const QString &file, qint64 *rows)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_TABLE))
        return false;
    *rows = 0;
    for (const QString &name : Restore::tableOrder()) {
        QByteArray n = name.toUtf8();
        MdbTableDef *table = mdb_read_table_by_name(mdb, n.data(), MDB_TABLE);
        if (!table)
            return false;
        mdb_read_columns(table);
        std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(mdb->bind_size));
        std::vector<int> lengths(table->num_cols);
        for (unsigned c = 0; c < table->num_cols; ++c)
            mdb_bind_column(table, int(c) + 1, bound[c].data(), &lengths[c]);
        mdb_rewind_table(table);
        while (mdb_fetch_row(table))
            ++*rows;
        mdb_free_tabledef(table);
    }
    mdb_close(mdb);
    return true;
}

// The engine's own copy: one transaction, every table emptied and filled with
// INSERT ... SELECT * from the attached file.
bool engineCopies(const QString &source, const QString &target)
{
    Connection db;
    db.connect(target, Settings::databasePassword());
    records::Engine *e = db.engine();
    bool ok = e->run(QStringLiteral("ATTACH DATABASE ? AS src KEY ?"), {source, Settings::databasePassword()}) && db.begin();
    for (const QString &table : Restore::tableOrder())
        ok = ok && e->run(QStringLiteral("DELETE FROM main.\"%1\"").arg(table));
    for (const QString &table : Restore::tableOrder())
        ok = ok && e->run(QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\"").arg(table));
    ok = ok && db.commit();
    e->run(QStringLiteral("DETACH DATABASE src"));
    return ok;
}

// Every value of the five tables read by the register's own Access reader, here in
// this process or through its child process as the restore reads them.
template <typename Source>
bool readerReadsEveryValue(const QString &file)
{
    Source source;
    if (source.open(file, QString()) != records::JetSource::Problem::None)
        return false;
    for (const QString &name : Restore::tableOrder()) {
        const auto rows = source.rows(name);
        if (!rows)
            return false;
        while (rows->next())
            for (int c = 0; c < rows->columnCount(); ++c)
                rows->value(c);
        if (rows->problem() != records::JetSource::Problem::None)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const AccessRegister::Size size{argc > 1 ? std::atoi(argv[1]) : 100000, argc > 2 ? std::atoi(argv[2]) : 3};
    QTemporaryDir dir;
    const QString access = dir.filePath(QStringLiteral("old.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const QString sameRows = dir.filePath(QStringLiteral("same_rows.mdb"));
    const QString password = Settings::databasePassword();
    if (!AccessRegister::write(access, size) || !ShippedDatabase::create(target, password)) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }
    std::printf("Access file: %d documents, %lld hand-overs, %lld MB\n", size.documents,
                qint64(size.documents) * size.perDocument, QFile(access).size() >> 20);

    const double restore = medianSeconds(
        [&] { return Restore::run(access, target, password).status == Restore::Status::Done; });
    const double check = medianSeconds(
        [&] { return Restore::checkSource(access, target, password).status == Restore::Status::Done; });
    qint64 rows = 0;
    const double read = medianSeconds([&] { return libmdbReadsEveryRow(access, &rows); });
    const double inProcess = medianSeconds([&] { return readerReadsEveryValue<records::JetSource>(access); });
    const double apart = medianSeconds([&] { return readerReadsEveryValue<records::JetReader>(access); });
    // The engine copies the very rows the restore stored.
    const double copy = QFile::copy(target, sameRows) ? medianSeconds([&] { return engineCopies(sameRows, target); }) : -1;
    if (restore < 0 || check < 0 || read < 0 || copy < 0 || inProcess < 0 || apart < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("rows read by libmdb: %lld\n", rows);
    std::printf("%-40s %9.3f s\n", "libmdb alone reading every row", read);
    std::printf("%-40s %9.3f s\n", "engine's own INSERT ... SELECT", copy);
    std::printf("%-40s %9.3f s\n", "their sum", read + copy);
    std::printf("%-40s %9.3f s   ratio to the sum %.2f\n", "restore from the Access file, whole", restore, restore / (read + copy));
    std::printf("%-40s %9.3f s\n", "  of it: source check", check);
    // The restore reads the file in a child process; read in this process instead, it
    // would take the difference less (the copy into the register is the same).
    std::printf("%-40s %9.3f s\n", "our reader, every value, in-process", inProcess);
    std::printf("%-40s %9.3f s   ratio %.2f\n", "our reader, every value, in its child", apart, apart / inProcess);
    std::printf("%-40s %9.3f s   restore / this %.2f (target <= 1.2)\n", "restore with the reading in-process",
                restore - apart + inProcess, restore / (restore - apart + inProcess));
    return 0;
}
