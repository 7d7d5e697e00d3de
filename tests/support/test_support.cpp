/*
 * Gives a test its own program folder and swaps process-wide state for the life of a scope object:
 * the TZ variable, the helper folder variable and the folder Paths points at. On a server run, the
 * folder's constructor gets a database from one server shared by the process and keeps its
 * settings section, which writeSettings() adds to what a test writes. Since this state belongs to
 * the whole process, two ProgramFolder objects should not overlap.
 */
#include "tests/support/test_support.h"

#include "platform/paths.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "tests/support/private_server.h"
#include "tools/shipped_database.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <ctime>

// Whether TZ was set is kept apart from its value, because an empty TZ and an unset one mean
// different zones.
InTimeZone::InTimeZone(const QByteArray &zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    // Makes the C library take up the new TZ now; localtime_r, for one, need not look at it again
    // by itself.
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

bool testsOnServer() { return qgetenv("VELMORA_TEST_ENGINE") == "server"; }

QString placeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() ? path : QString();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting lets a test compare the list with a fixed one.
    files.sort();
    return files;
}

QByteArray attachmentBytes(const QString &stored)
{
    Connection db;
    if (!RecordStore::connect(db))
        return {};
    if (records::ScanStore *store = db.scans()) {
        // Starts empty but not null, so that an attachment of no bytes still differs from a
        // missing one.
        QByteArray bytes("");
        const bool read = store->read(stored, nullptr, [&](const QByteArray &piece) {
            bytes += piece;
            return true;
        }) == records::ScanStore::Found::Yes;
        return read ? bytes : QByteArray();
    }
    const QStringList parts = Paths::attachmentParts(stored);
    QFile f(Paths::attachmentFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    return !parts.isEmpty() && f.open(QIODevice::ReadOnly) ? QByteArray("") + f.readAll() : QByteArray();
}

namespace {

// One private server per test process, started with the first register it holds and
// stopped when the process ends.
PrivateServer &sharedServer()
{
    static PrivateServer server;
    static const bool started = server.start();
    if (!started)
        qFatal("the private PostgreSQL server did not start: %s", qPrintable(server.error()));
    return server;
}

// A new register database on the shared server; its settings section. Each is a copy
// of one register laid out by the schema maker, which is much quicker than laying out
// each anew.
QByteArray newServerRegister()
{
    static int registers = 0;
    PrivateServer &server = sharedServer();
    const QString laidOut = QStringLiteral("register_as_made");
    // Laid out once per process and used only as a template. PostgreSQL refuses to copy a database
    // while others are connected to it, so no connection may stay open on this one.
    static const bool made = server.createRegister(laidOut);
    const QString name = QStringLiteral("register%1").arg(++registers);
    if (!made || !server.createDatabase(name, laidOut))
        qFatal("the private server refused a new register: %s", qPrintable(server.error()));
    // The line break keeps the section's header on its own line when the settings before it do not
    // end with one.
    return "\n" + PrivateServer::settingsSection(server.settings(name));
}

} // namespace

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
    if (db == Shipped && testsOnServer()) {
        // Must be filled before writeSettings(), which appends it.
        serverSection_ = newServerRegister();
        writeSettings({});
    }
}

ProgramFolder::~ProgramFolder() { Paths::setProgramFolder(QString()); }

QString ProgramFolder::databasePath() const { return dir_.path() + QStringLiteral("/data/sw.mdb"); }

void ProgramFolder::writeSettings(const QByteArray &content) const
{
    QFile f(dir_.path() + QStringLiteral("/ini/sys.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    f.write(serverSection_);
}

void damagePastTheMiddle(QByteArray &file) { damageBetween(file, file.size() / 2, file.size()); }

// From 4096 to 8192 the step is 512, so the runs start at 4096, 4608 and so on up to 7680. The
// range needs at least 64 bytes to keep the runs apart. XOR changes every byte it touches once,
// but a second call with the same range restores them.
void damageBetween(QByteArray &file, qint64 from, qint64 to)
{
    for (int place = 0; place < 8; ++place)
        for (int i = 0; i < 8; ++i) {
            const qint64 at = from + (to - from) / 8 * place + i;
            file[at] = static_cast<char>(file[at] ^ 0x5A);
        }
}

int signInAsAdmin(QDialog *login)
{
    login->findChild<QComboBox *>(QStringLiteral("组合框_用户名称"))->setCurrentText(QStringLiteral("admin"));
    login->findChild<QLineEdit *>(QStringLiteral("编辑框_用户密码"))->setText(QStringLiteral("kelup"));
    login->findChild<QPushButton *>(QStringLiteral("按钮_登录"))->click();
    // click() runs directly connected handlers before it returns, so the result is already settled
    // here.
    return login->result();
}

CrashingReaders::CrashingReaders()
{
    for (const char *name : {"velmora-jet-reader", "velmora-xls-reader"}) {
        QFile program(dir_.filePath(QString::fromLatin1(name)));
        if (program.open(QIODevice::WriteOnly))
            program.write("#!/bin/sh\nkill -SEGV $$\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("VELMORA_HELPER_DIR", QFile::encodeName(dir_.path()));
}

// Runs before dir_ is removed, so the variable never names a deleted folder.
CrashingReaders::~CrashingReaders() { qunsetenv("VELMORA_HELPER_DIR"); }
