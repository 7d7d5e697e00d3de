/*
 * Reads and writes keyed text in the settings file through IniFile, asking Paths for its location
 * on each call. The other getters go through read() with their own section, key and fallback, and
 * nothing is cached here.
 */
#include "platform/settings.h"

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace Settings {

QString read(const QString &section, const QString &key, const QString &fallback)
{
    // Whether the key was found decides on the fallback, not whether its value is empty.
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
    // Other whole numbers pass unchanged: " 7" gives 7, so callers must expect more than 0 and 1.
    const int v = read(QStringLiteral("dateform"), QStringLiteral("dateform"), QStringLiteral("0")).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString databasePassword()
{
    return read(QStringLiteral("database"), QStringLiteral("password"), QStringLiteral("35827146"));
}

ServerSettings server()
{
    const QString section = QStringLiteral("postgresql");
    auto key = [&](const char *name) { return read(section, QString::fromLatin1(name), QString()).trimmed(); };
    ServerSettings s;
    s.host = key("host");
    s.port = key("port");
    s.database = key("database");
    s.user = key("user");
    s.sslmode = key("sslmode");
    s.sslrootcert = key("sslrootcert");
    // Not trimmed like the others, since a space at either end may belong to the password.
    s.password = read(section, QStringLiteral("password"), QString());
    return s;
}

QString loginPreset() { return read(QStringLiteral("login"), QStringLiteral("preset"), QStringLiteral("kelup")); }

} // namespace Settings
