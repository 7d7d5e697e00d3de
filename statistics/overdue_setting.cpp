#include "statistics/overdue_setting.h"

#include "platform/services.h"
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
    return Overdue::parseDays(Settings::read(kSection, kKey, QString()), &n) ? n : Overdue::kDefaultDays;
}

bool setDays(int n) { return Settings::write(kSection, kKey, QString::number(n)); }

QString statusText(Connection &db)
{
    const int d = days();
    return QStringLiteral("超期未返回文件：%1件（超过%2天）").arg(Overdue::count(db, services().now().date(), d)).arg(d);
}

} // namespace OverdueSetting
