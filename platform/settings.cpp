#include "platform/settings.h"

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace Settings {

QString read(const QString &section, const QString &key, const QString &fallback)
{
    bool found = false;
    const QString value = IniFile::read(Paths::settingsFile(), section, key, &found);
    return found ? value : fallback;
}

bool write(const QString &section, const QString &key, const QString &value)
{
    return IniFile::write(Paths::settingsFile(), section, key, value);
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
