#pragma once
// 用户信息表: the accounts that may sign in. Passwords are stored only as hashes and
// never read back out of this module. Every function works on the caller's
// connection and closes what it opens.
#include "tables/logged_change.h"

#include <QString>
#include <QStringList>

class Connection;

namespace Accounts {

// One account. Read from the table, `password` is always empty; to store, it is the
// password as typed, and for a change an empty one keeps the stored password.
struct Account {
    QString name;       // 用户名称
    QString password;
    QString unit;       // 所在单位
    QString department; // 所在部门
};

enum class Saved { Stored, NameTaken, NoSuchAccount, Failed };

// The statement the account grid shows: every column but the password.
QString listQuery();

// Reads the account numbered `id` (its 用户编号 as text); false when there is no such
// account.
bool load(Connection &db, const QString &id, Account &out);

// Adds an account; refused when an account of that name exists. An empty password is
// stored as the hash of the empty text.
Saved add(Connection &db, const Account &account, Logged::Within within = Logged::Within::OwnTransaction);

// Changes the account numbered `id`: refused when another account has the new name;
// an empty password keeps the stored one; the administrator's name never changes.
Saved change(Connection &db, const QString &id, const Account &account);

// Deletes the account numbered `id`; the administrator's account is never deleted.
bool remove(Connection &db, const QString &id);

enum class SignIn { NoSuchName, WrongPassword, SignedIn };

// What signing in as `name` with `password` finds: the first account of exactly that
// name decides. `account` is filled only when it is SignedIn.
SignIn signIn(Connection &db, const QString &name, const QString &password, Account &account);
// Logs a sign-in as `name` that found `result` (its own row of the log); false when the
// row could not be written.
bool logSignIn(Connection &db, const QString &name, SignIn result);

// Every account's 用户名称, in the table's order.
QStringList names(Connection &db);

} // namespace Accounts
