#pragma once
// The commands of the menu "系统功能" that act on the database as a whole: backup and
// initialisation (the restore has its own window).
#include <QDate>
#include <QString>
#include <functional>

class Connection;

namespace DatabaseCommands {

// The file name the backup proposes for a day: Velmora数据备份2024年3月5日.mdb.
QString proposedBackupName(const QDate &day);

// 数据备份: administrator only; asks, offers a save dialog and copies the database
// there. A copy that fails is reported and leaves no file.
void backup();

// How the initialisation shows its progress; the main window owns the progress window.
struct InitProgress {
    std::function<void()> show;
    std::function<void(int)> step; // after the k-th table was emptied
    std::function<void()> close;
};

// True when the administrator is signed in; otherwise tells the user that only admin may
// do this, and false.
bool administratorOnly();

// 程序初始化: administrator only; empties 收文登记表 and 传阅登记表 on the main
// window's connection and keeps accounts, sender units and the sheet title. True when
// the main list is to be reloaded as at program start (after Cancel and when done).
bool initialise(Connection &mainConnection, const InitProgress &progress);

} // namespace DatabaseCommands
