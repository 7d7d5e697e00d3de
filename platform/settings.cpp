#include "platform/settings.h"

#include "platform/paths.h"

#include <QSettings>

namespace Settings {

QString read(const QString &section, const QString &key, const QString &fallback)
{
    QSettings ini(Paths::settingsFile(), QSettings::IniFormat);
    return ini.value(section + QLatin1Char('/') + key, fallback).toString();
}

void write(const QString &section, const QString &key, const QString &value)
{
    QSettings ini(Paths::settingsFile(), QSettings::IniFormat);
    ini.setValue(section + QLatin1Char('/') + key, value);
}

int dateForm()
{
    bool ok = false;
    const int v = read(QStringLiteral("dateform"), QStringLiteral("dateform"), QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString databasePassword()
{
    return read(QStringLiteral("database"), QStringLiteral("password"), QStringLiteral("35827146"));
}

QString loginPreset() { return read(QStringLiteral("login"), QStringLiteral("preset"), QStringLiteral("kelup")); }

} // namespace Settings
