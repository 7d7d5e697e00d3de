/*
 * Runs a throwaway PostgreSQL 15 data folder by starting the server's own command line tools as
 * child processes. The first start() prepares the folder through initialise(), launches the server
 * and then creates the password role; later calls of stop() and start() work on the same data. SQL
 * goes through execute(), which opens a new connection for each statement with the settings() of
 * the named database, so the server must be running by then. A step that fails returns false and
 * leaves its reason in error_.
 */
#include "tests/support/private_server.h"

#include "records/connection.h"
#include "records/text/sql_text.h"
#include "tools/server_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
// initdb creates this role and settings() connects as it, so both must use the same name.
const QString kSuperuser = QStringLiteral("velmora");
} // namespace

// Keep this path short: the server's socket file lies directly in the folder, and Linux limits a
// socket path to about 107 bytes.
PrivateServer::PrivateServer() : dir_(QDir::tempPath() + QStringLiteral("/velmora-pg-XXXXXX")) {}

PrivateServer::~PrivateServer()
{
    // The destructor body runs before dir_ is destroyed, so the server is stopped before its files
    // are removed.
    if (running_)
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                                           QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                           QStringLiteral("stop")});
}

bool PrivateServer::runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    // The user nobody may have no access to the folder the tests were started from, so the tools
    // run in the temporary one.
    p.setWorkingDirectory(dir_.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // For root the command becomes "runuser -u nobody -- <kBin>initdb -D ..."; the "--" keeps
    // runuser from taking the tool's options as its own.
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                      kBin + tool} + args);
    else
        p.start(kBin + tool, args);
    const bool finished = p.waitForFinished(120000);
    // waitForFinished() also returns false for a program that could not be started, so this covers
    // that case, the two-minute limit, a crash and a non-zero exit code.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

bool PrivateServer::initialise()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        error_ = QStringLiteral("PostgreSQL 15 is not installed (postgresql-15)");
        return false;
    }
    // QTemporaryDir makes a folder only its owner can enter, so nobody must own it before initdb
    // can create anything inside.
    if (geteuid() == 0 && ::chown(QFile::encodeName(dir_.path()).constData(), 65534, 65534) != 0) {
        error_ = QStringLiteral("cannot give the temporary folder to nobody");
        return false;
    }
    const QString data = dir_.filePath(QStringLiteral("data"));
    if (!runTool(QStringLiteral("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), kSuperuser,
                                            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                                            QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")}))
        return false;
    // The members of one group sign in with a password, checked before the trust line.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("cannot read pg_hba.conf");
        return false;
    }
    // Held in memory because opening the file again with Truncate empties it.
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    // PostgreSQL uses the first line that fits a connection and does not fall back to later ones,
    // so this line has to come before the old content. The "+" means members of the role; a
    // superuser does not count as one unless it is added.
    hba.write("local all +" + passwordGroup().toUtf8() + " scram-sha-256\n" + rest);
    hba.close();
    initialised_ = true;
    return true;
}

bool PrivateServer::start()
{
    // Read before initialise(), which sets initialised_; the role below is created on that first
    // start only.
    const bool first = !initialised_;
    if (first && !initialise())
        return false;
    const QString data = dir_.filePath(QStringLiteral("data"));
    // No TCP port at all: only the socket in the temporary folder.
    const QString options = QStringLiteral("-c listen_addresses='' -k ") + dir_.path() +
                            QStringLiteral(" -c fsync=off -c full_page_writes=off");
    // With -w pg_ctl returns once the server accepts connections, so the CREATE ROLE below can
    // connect at once.
    running_ = runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                                                  QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                                                  QStringLiteral("-w"), QStringLiteral("start")});
    if (running_ && first)
        running_ = execute(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE ") + passwordGroup());
    return running_;
}

bool PrivateServer::stop()
{
    if (!running_)
        return true;
    // A failed stop leaves running_ true, so the destructor tries again.
    running_ = !runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                                                   QStringLiteral("-m"), QStringLiteral("immediate"),
                                                   QStringLiteral("-w"), QStringLiteral("stop")});
    return !running_;
}

ServerSettings PrivateServer::settings(const QString &name) const
{
    ServerSettings s;
    // PostgreSQL's client library takes a host that begins with "/" as the folder of the Unix
    // socket.
    s.host = dir_.path();
    s.database = name;
    s.user = kSuperuser;
    return s;
}

QByteArray PrivateServer::settingsSection(const ServerSettings &s)
{
    return "[postgresql]\nhost=" + s.host.toUtf8() + "\ndatabase=" + s.database.toUtf8() + "\nuser=" + s.user.toUtf8() +
           "\n";
}

bool PrivateServer::execute(const QString &name, const QString &sql)
{
    Connection db;
    if (!db.connectServer(settings(name)) || !db.engine()->run(sql)) {
        error_ = db.lastError();
        return false;
    }
    return true;
}

bool PrivateServer::createDatabase(const QString &name, const QString &from)
{
    // Sent through the "postgres" database, because PostgreSQL refuses to copy a template while
    // other sessions are connected to it.
    return execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                                                   .arg(SqlText::quotedName(name), SqlText::quotedName(from)));
}

bool PrivateServer::createRegister(const QString &name)
{
    return createDatabase(name) && ServerDatabase::create(settings(name), &error_);
}
