#pragma once
// Where an exported workbook goes: the user's documents folder, under a name that says
// what was exported and when, never over an existing file.
#include <QDateTime>
#include <QString>

namespace ExportFile {

// The documents folder, or the home folder when the desktop names none or it is not
// there.
QString folder();
// "<what>_2026年12月13日_153012.xlsx" in `folder`; while that name is taken,
// "<what>_2026年12月13日_153012(2).xlsx" and so on.
QString freePath(const QString &folder, const QString &what, const QDateTime &when);

// A workbook is written under a hidden temporary name in the folder and takes its own
// name only once it is complete, so a failed export leaves no file behind.
class Pending {
public:
    Pending() = default;
    ~Pending();
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;

    // Reserves the temporary file; false when the folder cannot be written.
    bool begin(const QString &what);
    QString temporaryPath() const { return temp_; }
    QString folderPath() const { return folder_; }
    // Gives the complete workbook its name and returns its full path; empty when that
    // failed (the temporary file is then removed).
    QString finish();
    // Why begin() or finish() failed, in the system's words.
    QString error() const { return error_; }
    // Removes the temporary file.
    void abandon();

private:
    QString what_;
    QString folder_;
    QString temp_;
    QDateTime when_;
    QString error_;
};

} // namespace ExportFile
