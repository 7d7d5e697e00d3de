#pragma once
// Everything a window does that a test cannot click: message boxes, file choosers,
// the clock, other programs, modal windows and the end of the program. Tests put a
// Services of their own in place with setServices().
#include "platform/print_job.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QDialog;

class Services {
public:
    virtual ~Services() = default;

    static QString defaultTitle() { return QStringLiteral("信息："); }
    // An information box with one OK button.
    virtual void inform(const QString &text, const QString &title = defaultTitle());
    // A question with OK and Cancel; true for OK.
    virtual bool ask(const QString &text, const QString &title = defaultTitle());
    // A question with Yes (是) and No (否); true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title);

    // Open and save file choosers; empty text when the user cancelled.
    virtual QString chooseOpenFile(const QString &title, const QString &filter);
    virtual QString chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedName);

    virtual QDateTime now();

    // Runs a program and waits for it to end; false when it could not be started.
    virtual bool runAndWait(const QString &program);
    // Opens a file with the desktop's associated program.
    virtual bool openWithAssociated(const QString &path);
    // The user's documents folder (where exports are written); empty when the desktop
    // names none.
    virtual QString documentsFolder();

    // Shows a window modally and returns its result. A window that closed itself
    // while it was being created (its connection failed) is not shown.
    virtual int showModal(QDialog *dialog);

    // Printing: a modal preview of the job, or the job sent to the default printer
    // without a dialog.
    virtual void preview(PrintJob &job);
    virtual PrintJob::Outcome printDirect(PrintJob &job);

    // The executable names of the running processes (see ProcessTable).
    virtual QStringList runningProgramNames();

    // Ends the program with the given exit code: every window is closed and the event
    // loops are left, so the program ends through main() and its clean-up.
    virtual void endProgram(int code);
};

Services &services();
// Puts another implementation in place (tests); null restores the real one.
void setServices(Services *replacement);

// Marks a window that closed itself during creation, so showModal() leaves it alone.
void markClosedAtCreation(QDialog *dialog);
bool closedAtCreation(const QDialog *dialog);
