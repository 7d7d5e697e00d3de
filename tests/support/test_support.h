#pragma once
// What every window test needs: a program folder of its own with a fresh database,
// and a Services that answers message boxes from a queue and records what was shown.
#include "platform/services.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Runs the code in its scope as if the computer were set to another time zone
// (an IANA name such as "Asia/Shanghai").
class InTimeZone {
public:
    explicit InTimeZone(const QByteArray &zone);
    ~InTimeZone();
    InTimeZone(const InTimeZone &) = delete;
    InTimeZone &operator=(const InTimeZone &) = delete;

private:
    bool had_;
    QByteArray old_;
};

// For as long as it lives, the readers of outside files (Access, .xls) are helper
// programs that die at once of a segmentation fault, as a reader crashing inside a
// library on a hostile file would; programs started meanwhile use them too.
class CrashingReaders {
public:
    CrashingReaders();
    ~CrashingReaders();
    CrashingReaders(const CrashingReaders &) = delete;
    CrashingReaders &operator=(const CrashingReaders &) = delete;

private:
    QTemporaryDir dir_;
};

struct ShownMessage {
    QString text;
    QString title;
    bool question;
};

class FakeServices : public Services {
public:
    FakeServices() { setServices(this); }
    ~FakeServices() override { setServices(nullptr); }

    QList<ShownMessage> messages;
    QList<bool> answers; // answers to questions, in order; OK when the queue is empty
    int endedWith = -1;  // exit code passed to endProgram, -1 while running
    QDateTime clock = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 0), Qt::UTC);
    QStringList started;     // programs run by runAndWait
    bool startSucceeds = true;
    QStringList opened;      // files opened with their associated program
    QString openFileAnswer;  // what the open file chooser returns
    QString saveFileAnswer;  // what the save file chooser returns
    // Drives a modal window instead of exec(); returns the window's result. The window
    // is closed afterwards with that result.
    std::function<int(QDialog *)> onModal;

    void inform(const QString &text, const QString &title) override { messages.append({text, title, false}); }
    bool ask(const QString &text, const QString &title) override
    {
        messages.append({text, title, true});
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool askYesNo(const QString &text, const QString &title) override { return ask(text, title); }
    QString chooseOpenFile(const QString &, const QString &) override { return openFileAnswer; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return saveFileAnswer; }
    QDateTime now() override { return clock; }
    bool runAndWait(const QString &program) override
    {
        started << program;
        return startSucceeds;
    }
    bool openWithAssociated(const QString &path) override
    {
        opened << path;
        return true;
    }
    int showModal(QDialog *dialog) override
    {
        if (closedAtCreation(dialog))
            return QDialog::Rejected;
        const int result = onModal ? onModal(dialog) : QDialog::Rejected;
        // A modal window ends by being closed, as exec() does: its close handler runs.
        dialog->done(result);
        return result;
    }
    void endProgram(int code) override { endedWith = code; }

    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : messages)
            t << m.text;
        return t;
    }
};

// Signs in as the shipped administrator when the login window is shown; the result of
// the login window (accepted on success).
int signInAsAdmin(QDialog *login);

// Flips 8 bytes at each of eight places past the middle of a register file's bytes,
// where a filled register keeps its rows (the indexes share those pages): a failing
// disk's damage, which a statement reading every row finds.
void damagePastTheMiddle(QByteArray &file);
// The same at eight places between byte `from` and byte `to`: the pages rows added to a
// register went to.
void damageBetween(QByteArray &file, qint64 from, qint64 to);

// True when the tests run on a private PostgreSQL server (VELMORA_TEST_ENGINE=server;
// ctest runs the window tests both ways).
bool testsOnServer();

// Writes `bytes` into a new file at `path`, its folders made; the path, or empty when
// it could not be written.
QString placeFile(const QString &path, const QByteArray &bytes);
// The bytes of the file at `path`; none when it cannot be read.
QByteArray fileBytes(const QString &path);
// Every file below `folder` (hidden ones too, in subfolders too), relative to it, sorted.
QStringList filesBelow(const QString &folder);

// The bytes of the attachment kept under the stored path `stored` (存放路径) in the
// register the program works on: the file in file/, or what a register on a server
// keeps; null when there is none.
QByteArray attachmentBytes(const QString &stored);

// A program folder in a temporary directory: data/sw.mdb as shipped (unless told
// otherwise), ini/, file/. The program is pointed at it for the object's lifetime.
// When the tests run on the server, a shipped folder's register is a new database on
// the process's private server, named in ini/sys.ini (data/sw.mdb stays, unused).
class ProgramFolder {
public:
    enum Database { Shipped, NoDatabase };
    explicit ProgramFolder(Database db = Shipped);
    ~ProgramFolder();
    QString path() const { return dir_.path(); }
    QString databasePath() const;
    // Writes ini/sys.ini with the given content (and the server section, when the
    // register is on the server).
    void writeSettings(const QByteArray &content) const;

private:
    QTemporaryDir dir_;
    QByteArray serverSection_;
};
