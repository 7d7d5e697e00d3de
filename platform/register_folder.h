#pragma once
// Which folder holds the register (data/sw.mdb, file/, ini/sys.ini), and laying out a
// new one.
//
// In order, the first that applies:
//   1. the command-line option  --register FOLDER  (or --register=FOLDER);
//   2. the environment variable VELMORA_REGISTER;
//   3. the program folder, when it has a data/ folder and can be written (a built or
//      copied program folder such as build/app: everything stays together there);
//   4. velmora/ in the user's data folder: $XDG_DATA_HOME/velmora, by default
//      ~/.local/share/velmora (an installed program, whose folder is read-only and has
//      no data/ of its own).
// A folder chosen by 1, 2 or 4 gets what it lacks from the template the program ships
// (template/ of the program folder, or the program folder itself when it has none):
// nothing there is ever replaced. The program folder (3) is used as it is.
#include <QString>
#include <QStringList>

namespace RegisterFolder {

enum class Source { Option, Environment, ProgramFolder, UserData };

struct Choice {
    QString folder; // absolute, without a trailing separator
    Source source = Source::ProgramFolder;
    QString error;  // what the user is told when the command line names no folder
};

// `arguments` as the program received them (the program's own name first).
Choice choose(const QStringList &arguments, const QString &programFolder);

// The folder the template of a new register comes from.
QString templateFolder(const QString &programFolder);

// Makes what `folder` lacks from `templateFolder` (the folder itself, data/, ini/,
// file/, data/sw.mdb, ini/sys.ini) and checks that the register there can be written.
// Empty when the register is ready; otherwise the message for the user, naming the
// folder. A failure takes back what this call made, so no half-made register stays.
QString prepare(const QString &folder, const QString &templateFolder);

// choose() and prepare() for the running program: points Paths at the folder and, when
// the command line chose it, passes it on to the programs this one starts (Tablift
// finds the same register). Empty when the register is ready, otherwise the message.
QString settle(const QStringList &arguments);

} // namespace RegisterFolder
