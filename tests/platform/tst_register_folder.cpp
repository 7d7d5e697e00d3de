// The register folder: which folder holds the register, a new one laid out from the
// shipped template, and folders that cannot be used.
#include "platform/paths.h"
#include "platform/register_folder.h"
#include "platform/register_location.h"
#include "platform/settings.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "shell/login_window.h"
#include "tables/accounts.h"
#include "tests/support/test_support.h"
#include "tools/shipped_database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

using RegisterFolder::Source;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file and folder under `folder`, relative to it, sorted.
QStringList tree(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Sets an environment variable for one scope.
class Environment {
public:
    Environment(const char *name, const QString &value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~Environment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// The template an installed program ships: the database as made and a settings file.
struct Template {
    QTemporaryDir dir;
    Template()
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        ShippedDatabase::create(path(QStringLiteral("data/sw.mdb")), QStringLiteral("35827146"));
        writeFile(path(QStringLiteral("ini/sys.ini")), "[dateform]\ndateform=1\n");
    }
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
};

} // namespace

class RegisterFolderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterLocation::use(); }
    void chosenFolder_data();
    void chosenFolder();
    void eachUserHasOwnFolder();
    void readOnlyProgramFolderIsNotTheRegister();
    void newRegisterComesFromTemplate();
    void existingPartsAreKept();
    void unusableFolderIsNamedAndNothingStays_data();
    void unusableFolderIsNamedAndNothingStays();
    void settledFolderIsUsedAndPassedOn();
    void damagedDatabaseIsRefusedAndKept();
};

void RegisterFolderTest::chosenFolder_data()
{
    // "@" stands for a temporary root: @/program is the program folder, @/xdg the
    // user's data folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // VELMORA_REGISTER; null: unset
    QTest::addColumn<bool>("programHasData");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("folder");
    const QStringList none;
    QTest::newRow("option beats environment and program folder")
        << QStringList{"--register", "@/option"} << "@/env" << true << int(Source::Option) << "@/option";
    QTest::newRow("option written with =") << QStringList{"--register=@/option/"} << QString() << true
                                           << int(Source::Option) << "@/option";
    QTest::newRow("the last option counts") << QStringList{"--register", "@/a", "--register=@/b"} << QString()
                                            << false << int(Source::Option) << "@/b";
    QTest::newRow("environment beats program folder")
        << none << "@/env/../environment" << true << int(Source::Environment) << "@/environment";
    QTest::newRow("empty environment is not set") << none << "" << true << int(Source::ProgramFolder) << "@/program";
    QTest::newRow("built program folder keeps its register")
        << QStringList{"-platform", "xcb"} << QString() << true << int(Source::ProgramFolder) << "@/program";
    QTest::newRow("installed program folder: the user's data folder")
        << none << QString() << false << int(Source::UserData) << "@/xdg/velmora";
}

void RegisterFolderTest::chosenFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(bool, programHasData);
    QFETCH(int, source);
    QFETCH(QString, folder);
    QTemporaryDir root;
    const auto at = [&](QString s) { return s.replace(QLatin1Char('@'), root.path()); };
    QDir(root.path()).mkpath(programHasData ? QStringLiteral("program/data") : QStringLiteral("program"));
    Environment xdg("XDG_DATA_HOME", root.path() + QStringLiteral("/xdg"));
    Environment env("VELMORA_REGISTER", environment.isNull() ? QString() : at(environment));
    QStringList args{QStringLiteral("Velmora")};
    for (const QString &a : arguments)
        args << at(a);

    const RegisterFolder::Choice c = RegisterFolder::choose(args, root.path() + QStringLiteral("/program"));

    QCOMPARE(c.error, QString());
    QCOMPARE(int(c.source), source);
    QCOMPARE(c.folder, at(folder));
}

// Without XDG_DATA_HOME the folder is under the home folder, so each user has one; a
// relative folder on the command line is taken from where the program was started.
void RegisterFolderTest::eachUserHasOwnFolder()
{
    QTemporaryDir root;
    Environment xdg("XDG_DATA_HOME", QString());
    Environment env("VELMORA_REGISTER", QString());
    const QString program = root.path() + QStringLiteral("/installed");
    QDir(root.path()).mkpath(QStringLiteral("installed"));
    QStringList chosen;
    for (const char *user : {"/home/wang", "/home/li"}) {
        Environment home("HOME", root.path() + QLatin1String(user));
        chosen << RegisterFolder::choose({QStringLiteral("Velmora")}, program).folder;
    }
    QCOMPARE(chosen, (QStringList{root.path() + QStringLiteral("/home/wang/.local/share/velmora"),
                                  root.path() + QStringLiteral("/home/li/.local/share/velmora")}));

    const QString before = QDir::currentPath();
    QDir::setCurrent(root.path());
    const RegisterFolder::Choice relative =
        RegisterFolder::choose({QStringLiteral("Velmora"), QStringLiteral("--register"), QStringLiteral("shared/office")}, program);
    QDir::setCurrent(before);
    QCOMPARE(relative.folder, QDir(root.path()).canonicalPath() + QStringLiteral("/shared/office"));

    const RegisterFolder::Choice missing = RegisterFolder::choose({QStringLiteral("Velmora"), QStringLiteral("--register")}, program);
    QVERIFY(missing.error.contains(QStringLiteral("--register")));
}

void RegisterFolderTest::readOnlyProgramFolderIsNotTheRegister()
{
    if (::geteuid() == 0)
        QSKIP("root writes into a read-only folder; this case runs for other users");
    QTemporaryDir root;
    Environment xdg("XDG_DATA_HOME", root.path() + QStringLiteral("/xdg"));
    Environment env("VELMORA_REGISTER", QString());
    const QString program = root.path() + QStringLiteral("/copied");
    QDir(root.path()).mkpath(QStringLiteral("copied/data"));
    QFile::setPermissions(program + QStringLiteral("/data"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const RegisterFolder::Choice c = RegisterFolder::choose({QStringLiteral("Velmora")}, program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(program + QStringLiteral("/data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(int(c.source), int(Source::UserData));
    // Such a folder is its own template: a built program folder has no template/.
    QCOMPARE(RegisterFolder::templateFolder(program), program);
}

void RegisterFolderTest::newRegisterComesFromTemplate()
{
    Template shipped;
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/home/.local/share/velmora");

    QCOMPARE(RegisterFolder::prepare(folder, shipped.dir.path()), QString());

    QCOMPARE(tree(folder), (QStringList{"data", "data/sw.mdb", "file", "ini", "ini/sys.ini"}));
    QCOMPARE(contents(folder + QStringLiteral("/data/sw.mdb")), contents(shipped.path(QStringLiteral("data/sw.mdb"))));
    QCOMPARE(contents(folder + QStringLiteral("/ini/sys.ini")), QByteArray("[dateform]\ndateform=1\n"));
    QVERIFY(QFileInfo(folder + QStringLiteral("/data/sw.mdb")).isWritable());

    // The register opens with the settings it got and has the shipped administrator.
    Paths::setProgramFolder(folder);
    QCOMPARE(Settings::dateForm(), 1);
    Connection db;
    QVERIFY(RecordStore::connect(db));
    Accounts::Account admin;
    QCOMPARE(Accounts::signIn(db, QStringLiteral("admin"), QStringLiteral("kelup"), admin), Accounts::SignIn::SignedIn);
    db.close();
    Paths::setProgramFolder(QString());
    // A second start finds it ready and changes nothing.
    QCOMPARE(RegisterFolder::prepare(folder, shipped.dir.path()), QString());
    QCOMPARE(tree(folder), (QStringList{"data", "data/sw.mdb", "file", "ini", "ini/sys.ini"}));
}

// A folder that already holds a register, or part of one, keeps it: only what is
// missing comes from the template.
void RegisterFolderTest::existingPartsAreKept()
{
    Template shipped;
    QTemporaryDir folder;
    const QByteArray database = "not a database the template would have made";
    const QByteArray settings = "[database]\npassword=own\n";
    writeFile(folder.path() + QStringLiteral("/data/sw.mdb"), database);
    writeFile(folder.path() + QStringLiteral("/ini/sys.ini"), settings);
    writeFile(folder.path() + QStringLiteral("/file/202600001-A.pdf"), "scan");

    QCOMPARE(RegisterFolder::prepare(folder.path(), shipped.dir.path()), QString());

    QCOMPARE(contents(folder.path() + QStringLiteral("/data/sw.mdb")), database);
    QCOMPARE(contents(folder.path() + QStringLiteral("/ini/sys.ini")), settings);
    QCOMPARE(tree(folder.path()),
             (QStringList{"data", "data/sw.mdb", "file", "file/202600001-A.pdf", "ini", "ini/sys.ini"}));

    // Only the settings file missing: the register is kept, the settings come.
    QFile::remove(folder.path() + QStringLiteral("/ini/sys.ini"));
    QCOMPARE(RegisterFolder::prepare(folder.path(), shipped.dir.path()), QString());
    QCOMPARE(contents(folder.path() + QStringLiteral("/data/sw.mdb")), database);
    QCOMPARE(contents(folder.path() + QStringLiteral("/ini/sys.ini")), QByteArray("[dateform]\ndateform=1\n"));
}

void RegisterFolderTest::unusableFolderIsNamedAndNothingStays_data()
{
    // "@" stands for a temporary root that holds a plain file @/plain and an existing
    // folder @/kept with an attachment of its own.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("templateHasDatabase");
    QTest::addColumn<bool>("readOnly"); // @/kept made read-only
    QTest::newRow("below a plain file") << "@/plain/velmora" << true << false;
    QTest::newRow("where nobody may make folders") << "/proc/self/velmora" << true << false;
    QTest::newRow("template without database, new folder") << "@/new/velmora" << false << false;
    QTest::newRow("template without database, existing folder") << "@/kept" << false << false;
    QTest::newRow("existing folder without rights") << "@/kept" << true << true;
}

void RegisterFolderTest::unusableFolderIsNamedAndNothingStays()
{
    QFETCH(QString, folder);
    QFETCH(bool, templateHasDatabase);
    QFETCH(bool, readOnly);
    if (readOnly && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder; this case runs for other users");
    Template shipped;
    if (!templateHasDatabase)
        QFile::remove(shipped.path(QStringLiteral("data/sw.mdb")));
    QTemporaryDir root;
    folder.replace(QLatin1Char('@'), root.path());
    writeFile(root.path() + QStringLiteral("/plain"), "a file, not a folder");
    writeFile(root.path() + QStringLiteral("/kept/file/202600001-A.pdf"), "scan");
    const QStringList before = tree(root.path());
    if (readOnly)
        QFile::setPermissions(root.path() + QStringLiteral("/kept"), QFile::ReadOwner | QFile::ExeOwner);

    const QString message = RegisterFolder::prepare(folder, shipped.dir.path());

    QFile::setPermissions(root.path() + QStringLiteral("/kept"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(message.startsWith(QStringLiteral("无法使用数据文件夹“") + folder + QStringLiteral("”")), qPrintable(message));
    QCOMPARE(tree(root.path()), before);
}

// The running program: the chosen folder is where the register is looked for, and a
// folder named on the command line is passed on to the programs it starts.
void RegisterFolderTest::settledFolderIsUsedAndPassedOn()
{
    Template shipped;
    QTemporaryDir root;
    Environment env("VELMORA_REGISTER", QString());
    Paths::setProgramFolder(shipped.dir.path()); // a program folder with no template/ is its own
    const QString office = root.path() + QStringLiteral("/office");

    QCOMPARE(RegisterFolder::settle({QStringLiteral("Velmora"), QStringLiteral("--register"), office}), QString());

    QCOMPARE(Paths::programFolder(), shipped.dir.path());
    QCOMPARE(Paths::databaseFile(), office + QStringLiteral("/data/sw.mdb"));
    QCOMPARE(Paths::settingsFile(), office + QStringLiteral("/ini/sys.ini"));
    QCOMPARE(Paths::attachmentFolder(), office + QStringLiteral("/file"));
    QCOMPARE(qEnvironmentVariable("VELMORA_REGISTER"), office);
    QVERIFY(QFileInfo::exists(Paths::databaseFile()));
    // What Tablift, started without arguments, then chooses.
    QCOMPARE(RegisterFolder::choose({QStringLiteral("Tablift")}, Paths::programFolder()).folder, office);

    // A program folder with data/ of its own: everything stays there and nothing is made.
    qunsetenv("VELMORA_REGISTER");
    const QStringList templateBefore = tree(shipped.dir.path());
    QCOMPARE(RegisterFolder::settle({QStringLiteral("Velmora")}), QString());
    QCOMPARE(Paths::databaseFile(), shipped.path(QStringLiteral("data/sw.mdb")));
    QCOMPARE(tree(shipped.dir.path()), templateBefore);
    QVERIFY(!qEnvironmentVariableIsSet("VELMORA_REGISTER"));
    Paths::setProgramFolder(QString());
}

// A database the program cannot open is refused as any unreadable register is, and
// stays as it was: a new register never replaces it.
void RegisterFolderTest::damagedDatabaseIsRefusedAndKept()
{
    if (testsOnServer())
        QSKIP("the register folder's file is not used on the server");
    Template shipped;
    QTemporaryDir root;
    Environment env("VELMORA_REGISTER", QString());
    const QString office = root.path() + QStringLiteral("/office");
    QByteArray damaged = contents(shipped.path(QStringLiteral("data/sw.mdb")));
    damaged.replace(0, 64, QByteArray(64, 'x'));
    writeFile(office + QStringLiteral("/data/sw.mdb"), damaged);
    Paths::setProgramFolder(shipped.dir.path());
    RegisterLocation::use();
    QCOMPARE(RegisterFolder::settle({QStringLiteral("Velmora"), QStringLiteral("--register=") + office}), QString());

    FakeServices fake;
    LoginWindow login;

    QCOMPARE(fake.texts(), QStringList{QStringLiteral("数据库连接失败！请检查数据库sw.mdb文件是否被误删。")});
    QVERIFY(closedAtCreation(&login));
    QCOMPARE(contents(office + QStringLiteral("/data/sw.mdb")), damaged);
    Paths::setProgramFolder(QString());
}

QTEST_MAIN(RegisterFolderTest)
#include "tst_register_folder.moc"
