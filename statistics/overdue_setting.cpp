/*
 * Reads and writes the overdue limit through the settings and words the status line; the default
 * is applied on reading, not stored.
 */
#include "statistics/overdue_setting.h"

#include "platform/settings.h"
#include "tables/overdue.h"

namespace OverdueSetting {

namespace {
const QString kSection = QStringLiteral("overdue");
const QString kKey = QStringLiteral("days");
} // namespace

int days()
{
    int n = Overdue::kDefaultDays;
    // When parseDays refuses the text, n is ignored and the default returned.
    return Overdue::parseDays(Settings::read(kSection, kKey, QString()), &n) ? n : Overdue::kDefaultDays;
}

bool setDays(int n) { return Settings::write(kSection, kKey, QString::number(n)); }

QString statusText(int count, int days)
{
    return QStringLiteral("超期未返回文件：%1件（超过%2天）").arg(count).arg(days);
}

} // namespace OverdueSetting
