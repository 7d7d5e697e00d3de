/*
 * Settles which folder holds the register, makes it usable and hands it to Paths. settle() runs
 * the steps: choose() picks the folder from the command line, the environment, the program folder
 * or the user's data folder, in that order; prepare() adds missing folders and files and tests
 * that they can be written; Paths learns the folder only after that. Errors travel as texts, empty
 * meaning success, and the first one stops the later steps. On failure prepare() takes back what
 * its Made has recorded.
 */
#include "platform/register_folder.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RegisterFolder {

namespace {

const QString kOption = QStringLiteral("--register");
const char kEnvironment[] = "VELMORA_REGISTER";

const QString kCannotUse = QStringLiteral(
    "无法使用数据文件夹“%1”：%2。请检查该文件夹的写入权限和磁盘剩余空间，或用 --register 选项指定另一个文件夹。");
const QString kNoFolderGiven = QStringLiteral("--register 选项后缺少数据文件夹的路径。");
const QString kNoUserDataFolder = QStringLiteral("找不到用户的数据文件夹（$XDG_DATA_HOME 或 ~/.local/share）。");

// The parts of a register, in the order they are made. Without a settings file every
// setting has its default, so a template may lack one.
const char *const kFolders[] = {"data", "ini", "file"};
struct Part {
    const char *file;
    bool needed;
};
const Part kFiles[] = {{"ini/sys.ini", false}, {"data/sw.mdb", true}};

// A relative path is fixed against the working folder now: "../reg" given in /home/u/x becomes
// /home/u/reg and stays that if the working folder changes later.
QString absolute(const QString &path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

bool writable(const QString &path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// Reads errno, so it has to be called before anything else can change it.
QString lastSystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// What this run of prepare() has made, taken back when a later step fails.
class Made {
public:
    void add(const QString &path) { paths_.append(path); }
    void takeBack() const
    {
        // Goes backwards because folders are recorded before what is put into them; rmdir() would
        // fail on a folder that still holds a recorded file.
        for (auto it = paths_.crbegin(); it != paths_.crend(); ++it)
            if (QFileInfo(*it).isDir())
                QDir().rmdir(*it); // only when empty: nothing of anyone else's goes
            else
                QFile::remove(*it);
    }

private:
    QStringList paths_;
};

// Makes `path` with its missing parents; an empty text when it is there, else why not.
QString makeFolder(const QString &path, Made &made)
{
    QStringList missing;
    // Climbs to the nearest existing folder, putting each missing one in front, since mkdir()
    // needs the parent first. For /home/u/a/b with only /home/u there, the list is /home/u/a,
    // /home/u/a/b. The root is its own parent, which ends the climb.
    for (QString p = path; !QFileInfo::exists(p) && p != QFileInfo(p).path(); p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString &p : missing) {
        // EEXIST means the path appeared after the check above and is no error here; should it be
        // a plain file, the isDir() test below reports it.
        if (::mkdir(QFile::encodeName(p).constData(), 0777) != 0 && errno != EEXIST)
            return QStringLiteral("无法建立文件夹%1（%2）").arg(p, lastSystemError());
        made.add(p);
    }
    if (!QFileInfo(path).isDir())
        return QStringLiteral("%1不是文件夹").arg(path);
    return {};
}

// A copy of the template's file, with the permissions a file of the user's gets.
QString copyFromTemplate(const QString &source, const QString &target, Made &made)
{
    if (!QFileInfo(source).isFile())
        return QStringLiteral("程序所带的模板%1不存在").arg(source);
    QFile in(source);
    if (!in.copy(target)) {
        if (QFileInfo::exists(target)) // made meanwhile by another start: kept as it is
            return {};
        return QStringLiteral("无法写入%1（%2）").arg(target, in.errorString());
    }
    made.add(target);
    // umask() can be read only by setting it, so it is set and put back at once. The copy carries
    // the template's permissions, which may be read-only; with a mask of 022 it gets 0644 instead.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target).constData(), 0666 & ~mask);
    return {};
}

// Whether files can be made in the register's folders and its files changed.
QString checkWritable(const QString &folder)
{
    for (const char *sub : kFolders) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(sub);
        // Really creates a file, which also shows a full or read-only disk that permission bits
        // would not; it is removed when `probe` goes out of scope.
        QTemporaryFile probe(path + QStringLiteral("/.write-check-XXXXXX"));
        if (!probe.open())
            return QStringLiteral("无法在%1中写入文件（%2）").arg(path, probe.errorString());
    }
    for (const Part &part : kFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(part.file);
        // A missing file passes, since ini/sys.ini is optional.
        if (QFileInfo::exists(path) && !writable(path))
            return QStringLiteral("无法写入%1").arg(path);
    }
    return {};
}

} // namespace

Choice choose(const QStringList &arguments, const QString &programFolder)
{
    Choice c;
    QString given;
    bool optionGiven = false;
    // Starts at 1 because the first argument is the program itself. The loop runs to the end, so
    // the last --register wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == kOption) {
            optionGiven = true;
            given = i + 1 < arguments.size() ? arguments[++i] : QString();
        } else if (a.startsWith(kOption + QLatin1Char('='))) {
            optionGiven = true;
            given = a.mid(kOption.size() + 1);
        }
    }
    if (optionGiven) {
        // An option without a path is an error and does not fall back to the other sources.
        if (given.isEmpty())
            c.error = kNoFolderGiven;
        c.folder = given.isEmpty() ? QString() : absolute(given);
        c.source = Source::Option;
        return c;
    }
    const QString fromEnvironment = qEnvironmentVariable(kEnvironment);
    if (!fromEnvironment.isEmpty()) {
        c.folder = absolute(fromEnvironment);
        c.source = Source::Environment;
        return c;
    }
    const QString ownData = programFolder + QStringLiteral("/data");
    // The program folder serves only when it already has a writable data folder; an installation
    // the user cannot write to falls through to the user's own data folder.
    if (QFileInfo(ownData).isDir() && writable(programFolder) && writable(ownData)) {
        c.folder = absolute(programFolder);
        c.source = Source::ProgramFolder;
        return c;
    }
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    c.source = Source::UserData;
    if (userData.isEmpty())
        c.error = kNoUserDataFolder;
    else
        c.folder = absolute(userData + QStringLiteral("/velmora"));
    return c;
}

QString templateFolder(const QString &programFolder)
{
    const QString shipped = programFolder + QStringLiteral("/template");
    return QFileInfo(shipped).isDir() ? shipped : programFolder;
}

// Adds only what is missing and leaves existing files alone, so it can run again on a register in
// use. Once `problem` is set, the remaining steps do nothing.
QString prepare(const QString &folder, const QString &templateFolder)
{
    Made made;
    QString problem = makeFolder(folder, made);
    for (const char *sub : kFolders)
        if (problem.isEmpty())
            problem = makeFolder(folder + QLatin1Char('/') + QLatin1String(sub), made);
    for (const Part &part : kFiles) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(part.file);
        const QString source = templateFolder + QLatin1Char('/') + QLatin1String(part.file);
        // Without a template ini/sys.ini is passed over, while data/sw.mdb still goes to
        // copyFromTemplate(), which reports the missing source.
        if (problem.isEmpty() && !QFileInfo::exists(target) && (part.needed || QFileInfo::exists(source)))
            problem = copyFromTemplate(source, target, made);
    }
    if (problem.isEmpty())
        problem = checkWritable(folder);
    if (problem.isEmpty())
        return {};
    made.takeBack();
    return kCannotUse.arg(folder, problem);
}

QString settle(const QStringList &arguments)
{
    const QString program = Paths::programFolder();
    const Choice c = choose(arguments, program);
    if (!c.error.isEmpty())
        return c.error;
    // For the program folder choose() has already checked the data folder and the write
    // permission, so nothing is copied there.
    if (c.source != Source::ProgramFolder) {
        const QString problem = prepare(c.folder, templateFolder(program));
        if (!problem.isEmpty())
            return problem;
    }
    Paths::setRegisterFolder(c.folder);
    // Programs started from this one inherit the variable, so they choose the same folder without
    // being given the option.
    if (c.source == Source::Option)
        qputenv(kEnvironment, QFile::encodeName(c.folder));
    return {};
}

} // namespace RegisterFolder
