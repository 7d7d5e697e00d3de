/*
 * Shows message boxes and file choosers, runs other programs and ends this one, through virtual
 * methods reached by one process-wide pointer. Callers go through services(), which follows that
 * pointer to the built-in object until setServices() swaps it. A dialog that fails while being
 * built carries a mark as a Qt property, and showModal() reads the mark before it would run the
 * dialog.
 */
#include "platform/services.h"

#include "records/text/date_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Escape on a question gives Cancel, so ask() returns false unless OK was pressed.
QMessageBox::StandardButton showBox(const QString &text, const QString &title, bool question)
{
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Information, title, text,
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    // The standard buttons always speak Chinese, whatever translations are installed.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (question)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

Services &realServices()
{
    static Services real;
    return real;
}

// Returns a reference to the pointer itself, so setServices() can assign through it. The pointer
// is set to the built-in object on first use.
Services *&current()
{
    static Services *active = &realServices();
    return active;
}

} // namespace

void Services::inform(const QString &text, const QString &title) { showBox(text, title, false); }

bool Services::ask(const QString &text, const QString &title) { return showBox(text, title, true) == QMessageBox::Ok; }

bool Services::askYesNo(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Enter answers No unless the user moves to Yes, and Escape counts as No too.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString Services::chooseOpenFile(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString Services::chooseSaveFile(const QString &title, const QString &filter, const QString &suggestedName)
{
    // Qt takes the suggested name in its directory argument and preselects that file.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

QDateTime Services::now()
{
    // The computer's wall clock as a wall-clock value (see DateText::wallClock).
    const QDateTime local = QDateTime::currentDateTime();
    return DateText::wallClock(local.date(), local.time());
}

// Returns true once the program has started and ended, whatever its exit code, even after a crash.
bool Services::runAndWait(const QString &program)
{
    QProcess process;
    process.setProgram(program);
    process.start();
    if (!process.waitForStarted())
        return false;
    // A local event loop keeps the windows repainting during the wait. The state is tested first
    // because a program that has already ended sends no further finished signal, and the loop
    // would then never quit.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return true;
}

bool Services::openWithAssociated(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QString Services::documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

int Services::showModal(QDialog *dialog)
{
    // The caller gets the same result as for a cancelled dialog.
    if (closedAtCreation(dialog))
        return QDialog::Rejected;
    return dialog->exec();
}

void Services::preview(PrintJob &job) { job.showPreview(); }

PrintJob::Outcome Services::printDirect(PrintJob &job) { return job.printToDefaultPrinter(); }

// Every window is closed, so that its close handler runs (a window that writes when
// it closes does so), and then the event loops are left: the nested modal loops and
// the program's main loop, after which main() cleans up and returns.
void Services::endProgram(int code)
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(code);
}

Services &services() { return *current(); }

// Ownership stays with the caller, so a replacement must outlive its use here or be reset with
// null first.
void setServices(Services *replacement) { current() = replacement ? replacement : &realServices(); }

void markClosedAtCreation(QDialog *dialog) { dialog->setProperty("closedAtCreation", true); }

// A dialog never marked has no such property; the invalid value reads as false.
bool closedAtCreation(const QDialog *dialog) { return dialog->property("closedAtCreation").toBool(); }
