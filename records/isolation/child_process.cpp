/*
 * Runs a helper program as a child process and exchanges bytes with it over its standard input and
 * output. start() spawns it, write() and read() move the data, and finish() closes the input,
 * waits for the exit and sorts the outcome into ended_. Descriptors and pid_ become -1 once closed
 * or reaped, which lets the cleanup paths overlap. A child silent for too long is killed and
 * counts as hung. limitThisChild() belongs to the other side: it limits the process that calls it.
 */
#include "records/isolation/child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Isolation {

namespace {

constexpr qint64 kChunk = 1 << 16;

// Sets the caller's variable to -1, so a second call cannot close a number the system has since
// given to another file.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

QString ChildProcess::helperPath(const QString &name)
{
    const QByteArray dir = qgetenv("VELMORA_HELPER_DIR");
    if (!dir.isEmpty())
        return QFile::decodeName(dir) + QLatin1Char('/') + name;
    // Beside the running program; for the build's tests and benchmarks, in the
    // program folder app/ of a folder above them.
    QDir folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir();
    const QString beside = folder.filePath(name);
    // From /b/tests/x this tries /b/tests/app, /b/app and /app in turn. If none has the helper,
    // the path beside the program is returned anyway and the spawn fails.
    for (int up = 0; up < 3 && !QFileInfo(beside).isExecutable(); ++up) {
        if (!folder.cdUp())
            break;
        const QString built = folder.filePath(QStringLiteral("app/") + name);
        if (QFileInfo(built).isExecutable())
            return built;
    }
    return beside;
}

ChildProcess::~ChildProcess()
{
    // Killing also reaps, so a child abandoned midway leaves no zombie.
    if (ended_ == Ended::Running) {
        kill();
        ended_ = Ended::Killed;
    }
    closeFd(in_);
    closeFd(out_);
}

bool ChildProcess::start(const QString &name, const QStringList &arguments, const QByteArray &input)
{
    const QByteArray program = QFile::encodeName(helperPath(name));
    std::vector<QByteArray> args{program};
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    // Only points into args, which is therefore filled first and kept until the spawn is done.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Its input is a socket, so that writing to a child that has died is an error
    // here rather than a signal that would end the program.
    int inPair[2], outPipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inPair) != 0)
        return false;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPair[0]), ::close(inPair[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates lose the close-on-exec flag, so the child keeps these two while the original
    // descriptors close when it starts the program.
    posix_spawn_file_actions_adddup2(&actions, inPair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, program.constData(), &actions, nullptr, argv.data(), environ);
    // The child's ends are closed here next, whether or not the spawn worked: while this process
    // held the pipe's write end, fill() would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPair[1]);
    ::close(outPipe[1]);
    in_ = inPair[0];
    out_ = outPipe[0];
    if (rc != 0) {
        // After a failed spawn pid_ has no defined value, and kill() must not signal it.
        pid_ = -1;
        closeFd(in_);
        closeFd(out_);
        return false;
    }
    // Set before the input is written: if that write fails, the child exists and still has to be
    // ended by finish() or the destructor.
    ended_ = Ended::Running;
    return input.isEmpty() || write(input);
}

bool ChildProcess::write(const QByteArray &bytes)
{
    qint64 done = 0;
    while (in_ >= 0 && done < bytes.size()) {
        // May take only part: of 100,000 bytes, if 60,000 go, the next round offers the other
        // 40,000.
        const ssize_t n = ::send(in_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return in_ >= 0;
}

void ChildProcess::closeInput() { closeFd(in_); }

// Reads what the child has written so far, waiting at most the silence limit.
bool ChildProcess::fill()
{
    if (out_ < 0)
        return false;
    pollfd p{out_, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, kSilenceSeconds * 1000);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        kill();
        // kill() leaves ended_ alone, so the reason is set here and finish() returns it later.
        ended_ = Ended::Hung;
        return false;
    }
    // Bytes already read are dropped here, once per refill, so that small reads need not shift the
    // buffer each time.
    if (taken_ > 0) {
        buffer_.remove(0, taken_);
        taken_ = 0;
    }
    const qint64 had = buffer_.size();
    buffer_.resize(had + kChunk);
    ssize_t n;
    do
        n = ::read(out_, buffer_.data() + had, size_t(kChunk));
    while (n < 0 && errno == EINTR);
    // Trimmed to what came: with 10 bytes held and 300 read, it goes from 65,546 back to 310; at
    // the end or on an error, back to 10.
    buffer_.resize(had + std::max<ssize_t>(n, 0));
    if (n <= 0)
        closeFd(out_);
    return n > 0;
}

// All or nothing: when the output ends early, taken_ does not move. The silence limit holds for
// each wait, not for the whole read.
bool ChildProcess::read(void *into, qint64 n)
{
    while (buffer_.size() - taken_ < n)
        if (!fill())
            return false;
    std::memcpy(into, buffer_.constData() + taken_, size_t(n));
    taken_ += n;
    return true;
}

void ChildProcess::kill()
{
    // The system's kill() takes 0 as the caller's own group and -1 as every process it may signal.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

ChildProcess::Ended ChildProcess::finish()
{
    // A helper that reads to the end of its input can only finish once this is closed.
    closeInput();
    if (ended_ != Ended::Running)
        return ended_;
    int status = 0;
    pid_t got = 0;
    // Looks every 10 ms, 100 times a second, for about kSilenceSeconds in all.
    for (int waited = 0; waited <= kSilenceSeconds * 100; ++waited) {
        got = ::waitpid(pid_, &status, WNOHANG);
        if (got != 0 && !(got < 0 && errno == EINTR))
            break;
        ::usleep(10000);
    }
    if (got <= 0) {
        kill();
        return ended_ = Ended::Hung;
    }
    // Already reaped, so the number may soon belong to another process.
    pid_ = -1;
    closeFd(out_);
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
        return ended_ = exitCode_ == 0 ? Ended::Exited : Ended::Failed;
    }
    // Ended by a signal, as when it used up its processor time.
    return ended_ = Ended::Killed;
}

void limitThisChild(qint64 memoryBytes, int cpuSeconds)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (::getppid() == 1)
        ::_exit(1); // the parent is gone already
    // Soft and hard limits are equal, so the process cannot raise its own soft limit later.
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC by defining __SANITIZE_ADDRESS__; either
// one leaves the memory limit out.
#define VELMORA_SANITIZED 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VELMORA_SANITIZED)
    // Sanitizers reserve far more address space than they use.
    const rlimit memory{rlim_t(memoryBytes), rlim_t(memoryBytes)};
    ::setrlimit(RLIMIT_AS, &memory);
#else
    Q_UNUSED(memoryBytes);
#endif
}

} // namespace Isolation
