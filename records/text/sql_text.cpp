/*
 * Prepares values, names and search keywords for SQL text by doubling the quotes that would end
 * them early, and checks a chosen column against the offered names.
 */
#include "records/text/sql_text.h"

namespace SqlText {

QString quoteInner(const QString &value)
{
    QString s = value;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString quoted(const QString &value)
{
    return QLatin1Char('\'') + quoteInner(value) + QLatin1Char('\'');
}

QString quotedName(const QString &name)
{
    QString inner = name;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString escapeKeyword(const QString &keyword)
{
    QString s = keyword;
    // The bracket goes first because the later steps add brackets themselves: done last, it would
    // turn the "[%]" made from "%" into "[[]%]".
    s.replace(QStringLiteral("["), QStringLiteral("[[]"));
    s.replace(QStringLiteral("%"), QStringLiteral("[%]"));
    s.replace(QStringLiteral("_"), QStringLiteral("[_]"));
    s.replace(QStringLiteral("^"), QStringLiteral("[^]"));
    return quoteInner(s);
}

bool isOfferedColumn(const QString &name, const QStringList &offered)
{
    return offered.contains(name);
}

} // namespace SqlText
