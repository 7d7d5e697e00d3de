#pragma once
// Where the program's files live. The program folder (the folder of the running
// executable) holds the programs and the report templates; the register folder holds
// the register: data/sw.mdb, file/ and ini/sys.ini. In a built program folder both are
// one folder; an installed program keeps its register in a folder of the user's (see
// platform/register_folder.h).
#include <QString>
#include <QStringList>

namespace Paths {

// The folder of the running program, without a trailing separator.
QString programFolder();
// Tests point the program at a folder of their own: program and register both live
// there. An empty folder goes back to the running program's folder.
void setProgramFolder(const QString &folder);

// The folder of the register, without a trailing separator: the program folder until
// another is set.
QString registerFolder();
void setRegisterFolder(const QString &folder);

// The folder joined with a relative path written with "\" or "/". The last part is
// matched without regard to letter case when a file of that name exists.
QString inProgramFolder(const QString &relative);
QString inRegisterFolder(const QString &relative);

QString databaseFile();     // data/sw.mdb of the register folder
QString settingsFile();     // ini/sys.ini of the register folder
QString attachmentFolder(); // file/ of the register folder

// What every attachment's stored path (存放路径) begins with.
inline const QString kStoredFolder = QStringLiteral("\\file\\");

// The folders and name below file/ that an attachment's stored path (存放路径,
// "\file\202600001-XYZ.pdf") names; empty when it does not begin with "\file\" or a
// part of it would step out of the folder. Stored paths of older registrations may
// name a subfolder.
QStringList attachmentParts(const QString &storedPath);
// The file in the register folder that a stored path names, as the edit window shows
// it (empty for an empty path); and back, the stored path of such a file (empty for a
// path outside the register folder's file/).
QString shownAttachmentPath(const QString &storedPath);
QString storedPathShownAt(const QString &shownPath);

} // namespace Paths
