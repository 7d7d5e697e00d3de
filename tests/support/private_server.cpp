/*
 * Runs a throwaway PostgreSQL 15 server in a temporary folder for tests to connect to, through a
 * Unix socket and, with Reach::SocketAndTls, also over TLS on 127.0.0.1. The first start() builds
 * the data folder, the sign-in rules and, for TLS, the certificates, then launches the server
 * through pg_ctl and creates the password group. Databases and roles are then made over the
 * socket, so those calls need a running server. Steps report success as a bool and leave the
 * reason for a failure in error_, while initialised_, running_ and port_ carry the state from one
 * start to the next.
 */
#include "tests/support/private_server.h"

#include "records/connection.h"
#include "records/text/sql_text.h"
#include "tools/server_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Tool names are appended directly, so the trailing slash has to stay.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
// initdb creates this role as the cluster's superuser, and settings() signs in as it without a
// password, by the socket's trust line.
const QString kSuperuser = QStringLiteral("velmora");
// runTool() names the same user as "nobody" when it starts a tool, so number and name must mean
// one account, or the server could not open the files given to it.
const uid_t kNobody = 65534; // the user the server runs as when the tests run as root

// The openssl configuration the certificates are made with, so that nothing of the
// system's configuration adds to them.
const char kOpensslConfig[] = "[req]\n"
                              "distinguished_name = name\n"
                              "prompt = no\n"
                              "[name]\n"
                              "CN = Velmora\n"
                              "[authority]\n"
                              "basicConstraints = critical, CA:TRUE\n"
                              "keyUsage = critical, keyCertSign, cRLSign\n"
                              "subjectKeyIdentifier = hash\n"
                              "[server]\n"
                              "basicConstraints = critical, CA:FALSE\n"
                              "keyUsage = critical, digitalSignature, keyEncipherment\n"
                              "extendedKeyUsage = serverAuth\n"
                              "subjectAltName = IP:127.0.0.1\n"
                              "subjectKeyIdentifier = hash\n"
                              "authorityKeyIdentifier = keyid\n";
// The words of a command line without spaces inside them.
QStringList words(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }
// Keys are P-256: made at once, and what any TLS library takes.
const QStringList kNewKey = words("-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes");

// Runs openssl inside `folder`, so the bare file names in the arguments (ca.key, server.csr) are
// read and written there. `error` is set only on failure, to the subcommand and what openssl
// printed on either output, for instance "openssl req: ...".
bool runOpenssl(const QString &folder, const QStringList &args, QString *error)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("the openssl command is not installed (openssl)");
        return false;
    }
    const bool finished = p.waitForFinished(60000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl ") + args.value(0) + QStringLiteral(": ") +
                 QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

// True only when the whole content was accepted; a shorter write counts as a failure. Without
// `append` an existing file is replaced.
bool writeFile(const QString &path, const QByteArray &content, bool append = false)
{
    QFile f(path);
    if (!f.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
        return false;
    return f.write(content) == content.size();
}

// A TCP port of 127.0.0.1 that nothing is bound to at this moment: the kernel's choice
// for a socket bound to port 0, closed again. Another program may take it before the
// server binds it; start() then chooses again.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    socklen_t length = sizeof address;
    // Binding to port 0 makes the kernel pick a port, and getsockname() reads the pick back in
    // network byte order. If either call fails, port stays 0, which start() takes as "none free".
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

PrivateServer::PrivateServer(Reach reach)
    : reach_(reach), dir_(QDir::tempPath() + QStringLiteral("/velmora-pg-XXXXXX"))
{
}

// The body runs before the members are destroyed, so the folder is still there while pg_ctl reads
// it, and -w waits until the server has ended.
PrivateServer::~PrivateServer()
{
    if (running_)
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                                           QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                           QStringLiteral("stop")});
}

// Runs one PostgreSQL program to its end, for at most two minutes. A program that could not be
// started also ends in the failure branch, as waitForFinished() then returns false; error_ then
// holds little more than the tool's name.
bool PrivateServer::runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // PostgreSQL refuses to run as root, so root hands the tool to nobody. The "--" ends runuser's
    // own options; without it the tool's -D and the like could be taken for them.
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                                      kBin + tool} + args);
    else
        p.start(kBin + tool, args);
    const bool finished = p.waitForFinished(120000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

// Prepares the data folder, once. The order matters: initdb writes the configuration files that
// the later steps change, and initialised_ is set last, so a preparation that failed halfway does
// not count as done.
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
    // initdb runs as nobody and creates the data folder inside this one, so the ownership has to
    // change before it runs.
    if (geteuid() == 0 && ::chown(QFile::encodeName(dir_.path()).constData(), kNobody, kNobody) != 0) {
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
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("cannot write pg_hba.conf");
        return false;
    }
    // The server uses the first line that matches a connection, so this one must precede the trust
    // lines. "+" means the members of the role: a role from createPasswordRole() is asked for its
    // password on the socket, while the superuser, not a member, falls through to "local all all
    // trust".
    QByteArray lines = "local all +" + passwordGroup().toUtf8() + " scram-sha-256\n";
    if (reach_ == Reach::SocketAndTls) {
        // Over TCP only encrypted connections, each with a password: initdb's trusted
        // host lines go.
        lines += "hostssl all all 127.0.0.1/32 scram-sha-256\n";
        for (const QByteArray &line : rest.split('\n'))
            if (!line.trimmed().startsWith("host"))
                lines += line + '\n';
    } else {
        lines += rest;
    }
    hba.write(lines);
    hba.close();
    if (reach_ == Reach::SocketAndTls) {
        // The files must exist before the server starts, since with ssl on it does not start
        // without its certificate and key.
        if (!makeServerCertificate())
            return false;
        const QByteArray tls = "ssl = on\nssl_cert_file = '" +
                               QFile::encodeName(dir_.filePath(QStringLiteral("server.crt"))) + "'\nssl_key_file = '" +
                               QFile::encodeName(dir_.filePath(QStringLiteral("server.key"))) + "'\n";
        // Appended rather than rewritten: initdb's settings stay, and where a setting occurs twice
        // the server takes the last.
        if (!writeFile(data + QStringLiteral("/postgresql.conf"), tls, true)) {
            error_ = QStringLiteral("cannot write postgresql.conf");
            return false;
        }
    }
    initialised_ = true;
    return true;
}

// Makes a self-signed authority in `folder` and returns the path of its certificate, or an empty
// string on failure. It leaves openssl.cnf and ca.key there too, which makeServerCertificate()
// needs for signing.
QString PrivateServer::makeCertificateAuthority(const QString &folder, QString *error)
{
    const QString config = folder + QStringLiteral("/openssl.cnf");
    if (!writeFile(config, kOpensslConfig)) {
        *error = QStringLiteral("cannot write ") + config;
        return {};
    }
    // The subject given with -subj takes the place of the common name in the configuration.
    if (!runOpenssl(folder,
                    words("req -x509 -extensions authority -days 30 -keyout ca.key -out ca.crt") + kNewKey +
                        QStringList{QStringLiteral("-config"), config, QStringLiteral("-subj"),
                                    QStringLiteral("/CN=Velmora test authority")},
                    error))
        return {};
    return folder + QStringLiteral("/ca.crt");
}

// The server's key and certificate beside its data folder: the certificate names the
// address 127.0.0.1 only (its common name is no host name), signed by an authority
// made for this server. The key is the server's user's own, readable by it alone, as
// the server demands.
bool PrivateServer::makeServerCertificate()
{
    const QString folder = dir_.path();
    if (makeCertificateAuthority(folder, &error_).isEmpty())
        return false;
    const QString config = folder + QStringLiteral("/openssl.cnf");
    if (!runOpenssl(folder,
                    words("req -new -keyout server.key -out server.csr") + kNewKey +
                        QStringList{QStringLiteral("-config"), config, QStringLiteral("-subj"),
                                    QStringLiteral("/CN=Velmora private server")},
                    &error_) ||
        !runOpenssl(folder,
                    words("x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 -extensions "
                          "server -out server.crt") +
                        QStringList{QStringLiteral("-extfile"), config},
                    &error_))
        return false;
    const QString key = dir_.filePath(QStringLiteral("server.key"));
    const QString certificate = dir_.filePath(QStringLiteral("server.crt"));
    bool given = QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner) &&
                 QFile::setPermissions(certificate, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                        QFile::ReadOther);
    // As root, openssl ran as root and its files belong to root; the server runs as nobody and
    // could not read a key with owner-only permissions.
    if (geteuid() == 0)
        for (const QString &file : {key, certificate})
            given = given && ::chown(QFile::encodeName(file).constData(), kNobody, kNobody) == 0;
    if (!given) {
        error_ = QStringLiteral("cannot give the server its key and certificate");
        return false;
    }
    return true;
}

// Makes one attempt to start the server and waits for its outcome. `portTaken` becomes true only
// when the attempt failed because the TCP port was in use, the one failure that start() answers
// with another port.
bool PrivateServer::startOnce(bool *portTaken)
{
    const QString data = dir_.filePath(QStringLiteral("data"));
    const QString log = dir_.filePath(QStringLiteral("server.log"));
    // Without TLS no TCP port at all: only the socket in the temporary folder. With it
    // also 127.0.0.1 (the port names the socket too).
    const QString listen = reach_ == Reach::SocketAndTls
                               ? QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 ").arg(port_)
                               : QStringLiteral("-c listen_addresses='' ");
    // The socket goes into the temporary folder, where settings() looks for it. Without fsync and
    // full page writes the server is faster but its data may not survive a crash of the machine,
    // which matters little for a folder of test data.
    const QString options = listen + QStringLiteral("-k ") + dir_.path() +
                            QStringLiteral(" -c fsync=off -c full_page_writes=off");
    // pg_ctl appends to the log, so the size before the attempt marks where its messages begin.
    // With 900 bytes from an earlier failed bind, reading starts at 900 and the old message is not
    // taken for a new one. A log that does not exist yet has size 0.
    const qint64 logBefore = QFileInfo(log).size();
    const bool started = runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                                                            QStringLiteral("-l"), log, QStringLiteral("-w"),
                                                            QStringLiteral("start")});
    *portTaken = false;
    if (!started) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.seek(logBefore))
            *portTaken = f.readAll().contains("could not bind IPv4 address");
    }
    return started;
}

bool PrivateServer::start()
{
    const bool first = !initialised_;
    if (first && !initialise())
        return false;
    // The port is chosen at the first start and kept across restarts. Another program
    // (a test running in parallel, say) may bind the chosen port between the choice
    // and the server's start: the server then fails to bind it, and another is chosen.
    const bool choose = reach_ == Reach::SocketAndTls && port_ == 0;
    // Ends on success, on a failure other than a taken port, when the port was kept from an
    // earlier start, or after the tenth attempt. A kept port is not replaced, because settings
    // handed out earlier name it.
    for (int attempt = 1;; ++attempt) {
        if (choose && (port_ = freePort()) == 0) {
            error_ = QStringLiteral("no free TCP port on 127.0.0.1");
            return false;
        }
        bool portTaken = false;
        running_ = startOnce(&portTaken);
        if (running_ || !choose || !portTaken || attempt == 10)
            break;
    }
    // A port that never worked is forgotten, so the next start() chooses afresh.
    if (!running_ && choose)
        port_ = 0;
    // The group named in the first line of pg_hba.conf. Roles are stored in the data folder, so it
    // is still there after stop() and another start().
    if (running_ && first)
        running_ = execute(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE ") + passwordGroup());
    return running_;
}

// An immediate stop skips the orderly shutdown, and the server recovers from its log at the next
// start. Stopping a server that is not running succeeds; if pg_ctl fails, running_ stays true and
// the destructor tries again.
bool PrivateServer::stop()
{
    if (!running_)
        return true;
    running_ = !runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                                                   QStringLiteral("-m"), QStringLiteral("immediate"),
                                                   QStringLiteral("-w"), QStringLiteral("stop")});
    return !running_;
}

// Settings for the superuser over the socket. The PostgreSQL client library takes a host that
// begins with a slash as the socket's folder, and the port is part of the socket's file name, so
// it is given whenever one was chosen.
ServerSettings PrivateServer::settings(const QString &name) const
{
    ServerSettings s;
    s.host = dir_.path();
    if (port_ != 0)
        s.port = QString::number(port_);
    s.database = name;
    s.user = kSuperuser;
    return s;
}

// The file exists only once a server with Reach::SocketAndTls has been initialised.
QString PrivateServer::authorityFile() const { return dir_.filePath(QStringLiteral("ca.crt")); }

ServerSettings PrivateServer::settingsOverTls(const QString &name, const QString &host) const
{
    ServerSettings s;
    s.host = host;
    s.port = QString::number(port_);
    s.database = name;
    s.sslmode = QStringLiteral("verify-full");
    s.sslrootcert = authorityFile();
    return s;
}

// Writes the settings as an INI section. Host, database and user are always written; an empty
// port, sslmode, sslrootcert or password leaves its line out altogether rather than giving an
// empty value.
QByteArray PrivateServer::settingsSection(const ServerSettings &s)
{
    QByteArray section = "[postgresql]\nhost=" + s.host.toUtf8();
    if (!s.port.isEmpty())
        section += "\nport=" + s.port.toUtf8();
    section += "\ndatabase=" + s.database.toUtf8() + "\nuser=" + s.user.toUtf8();
    if (!s.sslmode.isEmpty())
        section += "\nsslmode=" + s.sslmode.toUtf8();
    if (!s.sslrootcert.isEmpty())
        section += "\nsslrootcert=" + s.sslrootcert.toUtf8();
    if (!s.password.isEmpty())
        section += "\npassword=" + s.password.toUtf8();
    return section + "\n";
}

// Opens a connection of its own for the one statement, as the superuser over the socket.
bool PrivateServer::execute(const QString &name, const QString &sql)
{
    Connection db;
    if (!db.connectServer(settings(name)) || !db.engine()->run(sql)) {
        error_ = db.lastError();
        return false;
    }
    return true;
}

// Runs from the database "postgres" because the new database does not exist yet, and PostgreSQL
// refuses to copy a template that other sessions are connected to.
bool PrivateServer::createDatabase(const QString &name, const QString &from)
{
    return execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                                                   .arg(SqlText::quotedName(name), SqlText::quotedName(from)));
}

bool PrivateServer::createRegister(const QString &name)
{
    return createDatabase(name) && ServerDatabase::create(settings(name), &error_);
}

// Creates a role that must sign in with its password even on the socket, being in the password
// group, and gives it the public schema's tables and sequences in database `name`. GRANT reaches
// only those that exist already; the default privileges cover those the superuser creates later in
// that database.
bool PrivateServer::createPasswordRole(const QString &role, const QString &password, const QString &name)
{
    const QString r = SqlText::quotedName(role);
    // The role comes first, as the other statements name it. arg() with several values fills all
    // places in one pass, so a password such as "a%3b" is kept as it is; chained calls would
    // replace the %3 inside it.
    const QStringList statements{
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
            .arg(r, SqlText::quoted(password), SqlText::quotedName(passwordGroup())),
        QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(r),
        QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(r),
        QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public GRANT ALL ON TABLES TO %2")
            .arg(SqlText::quotedName(kSuperuser), r),
        QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public GRANT ALL ON SEQUENCES TO %2")
            .arg(SqlText::quotedName(kSuperuser), r)};
    Connection db;
    if (!db.connectServer(settings(name))) {
        error_ = db.lastError();
        return false;
    }
    for (const QString &sql : statements)
        if (!db.engine()->run(sql)) {
            // The server's message may quote the statement, which contains the password, so it is
            // masked before it reaches error_ and a test's output.
            error_ = db.lastError().replace(password, QStringLiteral("********"));
            return false;
        }
    return true;
}
