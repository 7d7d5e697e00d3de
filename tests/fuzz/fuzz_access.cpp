// Access (Jet 3/4) files through the records layer's Access source, as a restore or
// a register move reads them: opened without a password and with the register's
// default one, then every table's columns and every value of every row.
#include "records/copy/jet_source.h"
#include "tests/fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzFile::write(data, size, "input.mdb");
    for (const QString &password : {QString(), QStringLiteral("35827146")}) {
        records::JetSource source;
        if (source.open(path, password) != records::JetSource::Problem::None)
            continue;
        for (const QString &table : source.tables()) {
            if (source.columns(table).isEmpty())
                FuzzFile::broken("a table listed without columns");
            source.rowCount(table);
            source.readAll(table);
        }
    }
    return 0;
}
