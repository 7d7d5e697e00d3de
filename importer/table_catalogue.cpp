/*
 * Answers which tables and fields an import may use by asking the connection each time, with
 * nothing cached but the fixed list of excluded names. fieldsOf passes through isOffered and so
 * through offeredTables, which makes the exclusion hold for field lookups as well.
 */
#include "importer/table_catalogue.h"

#include "records/connection.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/text_rules.h"

#include <algorithm>

namespace TableCatalogue {

const QStringList &neverOffered()
{
    static const QStringList names = {Schema::kUsers, QStringLiteral("软件版本信息"), QStringLiteral("使用单位"),
                                      Schema::kReportInfo, QStringLiteral("附件信息表")};
    return names;
}

QStringList offeredTables(Connection &connection)
{
    QStringList tables;
    for (const QString &t : connection.tables())
        if (!neverOffered().contains(t))
            tables << t;
    std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) {
        return TextRules::compareCp936(a.toUtf8().toStdString(), b.toUtf8().toStdString()) < 0;
    });
    return tables;
}

bool isOffered(Connection &connection, const QString &table) { return offeredTables(connection).contains(table); }

QStringList fieldsOf(Connection &connection, const QString &table)
{
    // Any other name stops here, before SQL text is built from it; ImportRun::run takes the empty
    // list as a table it cannot import into.
    if (!isOffered(connection, table))
        return {};
    Recordset records;
    records.bind(&connection);
    // The name comes from the catalogue, so it is put into the text as it is.
    records.open(QStringLiteral("select * from ") + table);
    QStringList fields;
    // Only the field names are taken from the opened recordset; no record is read.
    for (int i = 0; i < records.fieldCount(); ++i)
        fields << records.fieldName(i);
    records.close();
    return fields;
}

} // namespace TableCatalogue
