/*
 * Reads and changes the accounts in 用户信息表 and checks sign-ins against it. Passwords are stored as
 * hashes from PasswordHash, and an Account read from the table has an empty password. Adding,
 * changing and removing each hand Logged::change two functions: one writes the row, the other
 * builds the log entry. In change and remove the entry uses what the write read from the row, so
 * the write has to come first.
 */
#include "tables/accounts.h"

#include "records/password.h"
#include "records/recordset.h"
#include "records/schema.h"
#include "records/text/sql_text.h"

namespace Accounts {

namespace {

// A 用户编号 enters SQL only as a whole number.
bool isNumber(const QString &id)
{
    // "12a" fails the conversion and an empty id is refused, so callers stop before any query is
    // made.
    bool ok = false;
    id.toLongLong(&ok);
    return ok && !id.trimmed().isEmpty();
}

// Needs an id that passed isNumber, since other text would turn into 0. The number is written out
// anew, so "007" asks for 7.
QString byId(const QString &id) { return QStringLiteral("select * from 用户信息表 where 用户编号=") + QString::number(id.toLongLong()); }

QString byName(const QString &name) { return QStringLiteral("select * from 用户信息表 where 用户名称=") + SqlText::quoted(name); }

// An account's row as the program may see it: without its password.
Account rowAccount(Recordset &rs) { return {rs.text("用户名称"), QString(), rs.text("所在单位"), rs.text("所在部门")}; }

// True when an account other than `exceptId` has `name`.
bool nameTaken(Connection &db, const QString &name, const QString &exceptId)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(byName(name));
    const int count = rs.recordCount();
    bool taken = false;
    rs.moveFirst();
    // Looks at all rows with the name and stops at the first that belongs to someone else. For
    // account 7, a single row with id 7 is not taken; rows 7 and 9 are, through 9. An empty
    // exceptId makes any row count, as add needs. The id is converted first so that "007" equals
    // the stored 7.
    for (int i = 0; i < count && !taken; ++i, rs.moveNext())
        taken = exceptId.isEmpty() || rs.text("用户编号") != QString::number(exceptId.toLongLong());
    rs.close();
    return taken;
}

const QString kPassword = QStringLiteral("用户密码");

// An account's row of the log: its columns from `before` to `after`, the password only
// as changed (never a value, not even its hash).
AuditLog::Entry accountEntry(const QString &name, const Account &before, const Account &after, bool passwordSet)
{
    const auto values = [](const Account &a) {
        return QHash<QString, QVariant>{{QStringLiteral("用户名称"), a.name},
                                        {QStringLiteral("所在单位"), a.unit},
                                        {QStringLiteral("所在部门"), a.department}};
    };
    QVector<AuditLog::Change> diff = AuditLog::differences(values(before), values(after));
    // The two values are left empty and the last field marks the change, so the entry says that a
    // password was set without carrying it.
    if (passwordSet)
        diff.append({kPassword, {}, {}, true});
    return {AuditLog::Kind::Account, name, diff};
}

void writeFields(Recordset &rs, const Account &a, bool keepName)
{
    // With keepName the stored name is not touched. The password is not written here; add and
    // change set it themselves.
    if (!keepName)
        rs.setText("用户名称", a.name);
    rs.setText("所在单位", a.unit);
    rs.setText("所在部门", a.department);
}

} // namespace

// The password column is never listed.
QString listQuery() { return QStringLiteral("select 用户编号,用户名称,所在单位,所在部门 from 用户信息表"); }

// False for an id that is no number or has no row; out is then left as it was.
bool load(Connection &db, const QString &id, Account &out)
{
    if (!isNumber(id))
        return false;
    Recordset rs;
    rs.bind(&db);
    rs.open(byId(id));
    const bool found = rs.recordCount() > 0;
    if (found)
        out = rowAccount(rs);
    rs.close();
    return found;
}

Saved add(Connection &db, const Account &account, Logged::Within within)
{
    if (nameTaken(db, account.name, {}))
        return Saved::NameTaken;
    // Hashed before the write begins, so a failed hash, seen as an empty text, ends the call with
    // the table untouched.
    const QString hash = PasswordHash::make(account.password);
    if (hash.isEmpty())
        return Saved::Failed;
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(QStringLiteral("select * from 用户信息表"));
        rs.addNew();
        writeFields(rs, account, false);
        rs.setText(kPassword, hash);
        const bool ok = rs.update();
        rs.close();
        return ok;
    };
    // The entry compares an empty account with the new one, so the log shows the values the
    // account started with.
    const bool ok = Logged::change(
        db, write, [&] { return accountEntry(account.name, {}, account, true); }, within);
    return ok ? Saved::Stored : Saved::Failed;
}

Saved change(Connection &db, const QString &id, const Account &account)
{
    if (!isNumber(id))
        return Saved::NoSuchAccount;
    if (nameTaken(db, account.name, id))
        return Saved::NameTaken;
    // An empty password means "keep the present one": no hash is made and the column is not
    // written. The next check therefore counts an empty hash as a failure only when a password was
    // given.
    const QString hash = account.password.isEmpty() ? QString() : PasswordHash::make(account.password);
    if (!account.password.isEmpty() && hash.isEmpty())
        return Saved::Failed;
    // Kept outside the write so that the return below can tell a missing row from a failed update.
    bool found = false;
    Account before, after = account;
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(byId(id));
        found = rs.recordCount() > 0;
        if (!found) {
            rs.close();
            return false;
        }
        // Read before writeFields overwrites the row, as the log needs the old values.
        before = rowAccount(rs);
        // The administrator's account keeps its name whatever was typed, while unit, department
        // and password can change. after.name is set back as well, or the log would report a
        // rename that did not happen.
        if (before.name == Schema::kAdministrator)
            after.name = before.name;
        writeFields(rs, account, before.name == Schema::kAdministrator);
        if (!hash.isEmpty())
            rs.setText(kPassword, hash);
        const bool ok = rs.update();
        rs.close();
        return ok;
    };
    const bool ok =
        Logged::change(db, write, [&] { return accountEntry(before.name, before, after, !hash.isEmpty()); });
    // Stored on success; otherwise Failed when the row was there, and NoSuchAccount when it was
    // not.
    return ok ? Saved::Stored : found ? Saved::Failed : Saved::NoSuchAccount;
}

bool remove(Connection &db, const QString &id)
{
    if (!isNumber(id))
        return false;
    Account was;
    const auto write = [&] {
        Recordset rs;
        rs.bind(&db);
        rs.open(byId(id));
        if (rs.recordCount() > 0)
            was = rowAccount(rs);
        // The order matters: a row must exist and must not be the administrator's before the
        // delete is tried. All three ways to fail return false alike.
        const bool ok = rs.recordCount() > 0 && was.name != Schema::kAdministrator && rs.remove(Recordset::CurrentRow);
        rs.close();
        return ok;
    };
    // The name comes from the row read before the delete; the empty account stands for the state
    // afterwards.
    return Logged::change(db, write, [&] { return accountEntry(was.name, was, {}, false); });
}

SignIn signIn(Connection &db, const QString &name, const QString &password, Account &account)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(byName(name));
    // Stands unless a row with the name is found. account is filled only on SignedIn, so after a
    // refusal the caller's value is unchanged.
    SignIn result = SignIn::NoSuchName;
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        result = PasswordHash::matches(rs.text("用户密码"), password) ? SignIn::SignedIn : SignIn::WrongPassword;
        if (result == SignIn::SignedIn)
            account = rowAccount(rs);
    }
    rs.close();
    return result;
}

bool logSignIn(Connection &db, const QString &name, SignIn result)
{
    // A wrong password and an unknown name are logged as the same kind, SignInRefused. signIn does
    // not log, so its caller passes the result on to this function.
    return Logged::event(db, {result == SignIn::SignedIn ? AuditLog::Kind::SignIn : AuditLog::Kind::SignInRefused,
                              name,
                              {}});
}

QStringList names(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    QStringList out;
    // No order is asked for, so the names come in whatever order the database gives them.
    rs.open(QStringLiteral("select 用户名称 from 用户信息表"));
    rs.moveFirst();
    for (int i = rs.recordCount(); i > 0; --i, rs.moveNext())
        out << rs.text("用户名称");
    rs.close();
    return out;
}

} // namespace Accounts
