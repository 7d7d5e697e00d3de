#pragma once
// 用户信息表: the accounts that may sign in. Passwords are stored only as hashes and
// never read back out of this module.
#include <QString>
#include <QStringList>

class Recordset;

namespace Accounts {

struct Account {
    QString name;     // 用户名称
    QString password; // as typed; for a change, empty keeps the stored password
    QString unit;     // 所在单位
    QString department; // 所在部门
};

enum class Saved { Stored, NameTaken, NoSuchAccount, Failed };

// The statement the account grid shows: every column but the password.
QString listQuery();

// Reads the account numbered `id` (its 用户编号 as text) without its password; false
// when there is no such account.
bool load(Recordset &rs, const QString &id, Account &out);

// Adds an account; refused when an account of that name exists. An empty password is
// stored as the hash of the empty text.
Saved add(Recordset &rs, const Account &a);

// Changes the account numbered `id`: refused when another account has the new name;
// an empty password keeps the stored one; the administrator's name never changes.
Saved change(Recordset &rs, const QString &id, const Account &a);

// Deletes the account numbered `id`; the administrator's account is never deleted.
bool remove(Recordset &rs, const QString &id);

// What signing in as `name` with `password` finds: the first account of exactly that
// name decides. The unit and department are filled only when the password matches.
struct SignIn {
    bool found = false;
    bool passwordMatches = false;
    QString unit;
    QString department;
};
SignIn signIn(Recordset &rs, const QString &name, const QString &password);

// Every account's 用户名称, in the table's order.
QStringList names(Recordset &rs);

} // namespace Accounts
