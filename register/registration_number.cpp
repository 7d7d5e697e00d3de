#include "register/registration_number.h"

#include "records/recordset.h"
#include "records/sql_text.h"

namespace RegistrationNumber {

namespace {

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The running number of `number` when it belongs to `year`, -1 otherwise.
qint64 runningNumber(const QString &number, int year)
{
    const QString prefix = yearText(year);
    if (!number.startsWith(prefix) || number.size() == prefix.size())
        return -1;
    const QString rest = number.mid(prefix.size());
    for (const QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

QString following(const QString &greatest, int year)
{
    const qint64 current = runningNumber(greatest, year);
    const qint64 s = current < 0 ? 0 : current;
    return yearText(year) + QStringLiteral("%1").arg(s + 1, 5, 10, QLatin1Char('0'));
}

QString greatestOfYear(Recordset &recordset, int year)
{
    // Every text that begins with the year lies between the year and the year after it
    // in text order. Text order alone would put 2026100000 before 202699999, so the
    // greatest is taken by running number.
    recordset.open(QStringLiteral("select 登记号 from 收文登记表 where 登记号>=") + SqlText::quoted(yearText(year)) +
                   QStringLiteral(" and 登记号<") + SqlText::quoted(yearText(year + 1)) +
                   QStringLiteral(" order by 登记号"));
    QString greatest;
    qint64 best = -1;
    const int count = recordset.recordCount();
    recordset.moveFirst();
    for (int i = 0; i < count; ++i) {
        const QString number = recordset.text("登记号");
        const qint64 n = runningNumber(number, year);
        if (n > best) {
            best = n;
            greatest = number;
        }
        recordset.moveNext();
    }
    recordset.close();
    return greatest;
}

QString next(Recordset &recordset, int year)
{
    return following(greatestOfYear(recordset, year), year);
}

bool isTaken(Recordset &recordset, const QString &number)
{
    recordset.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number));
    const bool taken = recordset.recordCount() > 0;
    recordset.close();
    return taken;
}

} // namespace RegistrationNumber
