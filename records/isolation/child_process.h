#pragma once
// Readers of files that come from outside (an office's old Access register, an .xls
// workbook) run in a child process of their own, through libraries that were never
// written for hostile input: a reader that crashes, hangs or runs out of memory ends
// only itself, and the program says the file is damaged. The child is one of our
// helper programs, found beside the running program; it limits itself at start
// (ChildLimits) and answers on its standard output in the frames of wire.h.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace Isolation {

// How long a child may stay silent before it counts as hung.
constexpr int kSilenceSeconds = 60;

class ChildProcess {
public:
    enum class Ended { Running, Exited, Failed, Killed, Hung, NotStarted };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the helper program `name` with `arguments`; `input` is written to its
    // standard input first (a password never goes on a command line). The standard
    // input stays open for further requests until closeInput().
    bool start(const QString &name, const QStringList &arguments, const QByteArray &input = {});
    bool write(const QByteArray &bytes);
    void closeInput();
    // Reads exactly `n` bytes of the child's output; false when it ended or went
    // silent first (a silent child is killed).
    bool read(void *into, qint64 n);
    // Waits for the child's end (killing it when it does not end within the silence
    // limit) and says how it ended; exitCode() is its code when it exited.
    Ended finish();
    int exitCode() const { return exitCode_; }
    Ended ended() const { return ended_; }

    // Where the helper program `name` is: in the folder VELMORA_HELPER_DIR names (for
    // tests), else beside the running program, else in the program folder app/ of a
    // folder up to three above it (the build's tests and benchmarks).
    static QString helperPath(const QString &name);

private:
    bool fill();
    void kill();

    pid_t pid_ = -1;
    int in_ = -1;  // the child's standard input
    int out_ = -1; // its standard output
    QByteArray buffer_;
    qint64 taken_ = 0;
    Ended ended_ = Ended::NotStarted;
    int exitCode_ = -1;
};

// Called first thing by a helper program: it ends with its parent, may use at most
// `memoryBytes` of address space and `cpuSeconds` of processor time, and may gain no
// privileges.
void limitThisChild(qint64 memoryBytes, int cpuSeconds);

} // namespace Isolation
