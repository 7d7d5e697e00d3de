// What the tools that lay out a register on a server ask of the server itself.
#include "records/copy/table_layout.h"

#include "records/connection.h"

namespace TableLayout {

bool storesUtf8(Connection &db)
{
    records::Engine *e = db.engine();
    auto st = e->prepare(e->translate(QStringLiteral(
        "select pg_encoding_to_char(encoding) as e from pg_database where datname = current_database()")));
    return st && st->step() && st->value(0).toString() == QLatin1String("UTF8");
}

} // namespace TableLayout
