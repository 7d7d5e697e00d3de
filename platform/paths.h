#pragma once
// Where the program's files live: everything is relative to the program folder.
#include <QString>

namespace Paths {

// The folder of the running program, without a trailing separator.
QString programFolder();
// Tests point the program at a folder of their own.
void setProgramFolder(const QString &folder);

// The program folder joined with a relative path written with "\" or "/". The last
// part is matched without regard to letter case when a file of that name exists.
QString inProgramFolder(const QString &relative);

QString databaseFile();  // data/sw.mdb
QString settingsFile();  // ini/sys.ini
QString attachmentFolder(); // file/

} // namespace Paths
