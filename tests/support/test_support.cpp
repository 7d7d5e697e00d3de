#include "tests/support/test_support.h"

#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "tools/shipped_database.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <ctime>

InTimeZone::InTimeZone(const QByteArray &zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

InTimeZone::~InTimeZone()
{
    if (had_)
        qputenv("TZ", old_);
    else
        qunsetenv("TZ");
    tzset();
}

ProgramFolder::ProgramFolder(Database db)
{
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("ini"));
    root.mkpath(QStringLiteral("file"));
    Paths::setProgramFolder(dir_.path());
    RegisterLocation::use();
    if (db == Shipped)
        ShippedDatabase::create(databasePath(), Settings::databasePassword());
}

ProgramFolder::~ProgramFolder() { Paths::setProgramFolder(QString()); }

QString ProgramFolder::databasePath() const { return dir_.path() + QStringLiteral("/data/sw.mdb"); }

void ProgramFolder::writeSettings(const QByteArray &content) const
{
    QFile f(dir_.path() + QStringLiteral("/ini/sys.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

int signInAsAdmin(QDialog *login)
{
    login->findChild<QComboBox *>(QStringLiteral("组合框_用户名称"))->setCurrentText(QStringLiteral("admin"));
    login->findChild<QLineEdit *>(QStringLiteral("编辑框_用户密码"))->setText(QStringLiteral("kelup"));
    login->findChild<QPushButton *>(QStringLiteral("按钮_登录"))->click();
    return login->result();
}
