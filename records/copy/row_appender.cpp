/*
 * Builds one INSERT per row from just the fields that were set. The constructor learns the
 * columns; then each row takes addNew(), setValue() for its fields and update(). The flags in set_
 * tell which entries of values_ belong to the current row.
 */
#include "records/copy/row_appender.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/engine.h"
#include "records/text/sql_text.h"

#include <QDateTime>

namespace {

using SqlText::quotedName;

} // namespace

RowAppender::RowAppender(Connection &connection, const QString &table) : connection_(connection), table_(table)
{
    if (!connection.isConnected())
        return;
    // LIMIT 0 yields the column names and types without reading a row. If this fails, names_ stays
    // empty and update() returns false.
    auto st = connection.engine()->prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quotedName(table)));
    for (int i = 0; st && i < st->columnCount(); ++i) {
        names_ << st->columnName(i);
        types_ << AdoType::fromDeclaredType(st->declaredType(i), {});
    }
    values_.resize(names_.size());
    set_.fill(false, names_.size());
}

void RowAppender::addNew() { set_.fill(false); }

void RowAppender::setValue(int field, const QVariant &value)
{
    // An unknown name's index, -1 from fieldIndex(), is ignored here.
    if (field < 0 || field >= names_.size())
        return;
    if (value.typeId() == QMetaType::QDateTime)
        values_[field] = DateText::toStorage(value.toDateTime());
    else
        values_[field] = value;
    set_[field] = true;
}

bool RowAppender::update()
{
    if (names_.isEmpty())
        return false;
    // With fields 0 and 2 of three set, this gives two columns, two marks and two values; the
    // third column gets its default.
    QStringList columns, marks;
    QVariantList values;
    for (int i = 0; i < names_.size(); ++i)
        if (set_[i]) {
            columns << quotedName(names_[i]);
            marks << QStringLiteral("?");
            values << values_[i];
        }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table_))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quotedName(table_), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Cleared before the insert runs, so a refused row leaves nothing behind for the next one.
    set_.fill(false);
    return connection_.engine()->run(sql, values);
}
