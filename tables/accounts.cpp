/*
 * Builds the statements on 用户信息表 and runs them through a Recordset bound to the caller's
 * connection. Functions given an id check it with isNumber() before byId() builds the query; add()
 * and change() then ask nameTaken() and hash the password before they open the table to write.
 * Accounts leave through rowAccount(), and a stored hash is only compared, in signIn().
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
    // toLongLong() ignores blanks around the digits, so " 7" passes; "7a", an empty text and a
    // number beyond 64 bits do not.
    bool ok = false;
    id.toLongLong(&ok);
    return ok && !id.trimmed().isEmpty();
}

// Writes the parsed number, not the text given: "007" becomes 7. A text that is no number would
// become 0, hence isNumber() first.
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
    // Goes on until a row with another id turns up, since the account being changed may come
    // first. exceptId is parsed and written again so that "07" equals a stored 7; when it is
    // empty, one row of that name is enough.
    for (int i = 0; i < count && !taken; ++i, rs.moveNext())
        taken = exceptId.isEmpty() || rs.text("用户编号") != QString::number(exceptId.toLongLong());
    rs.close();
    return taken;
}

void writeFields(Recordset &rs, const Account &a, bool keepName)
{
    if (!keepName)
        rs.setText("用户名称", a.name);
    rs.setText("所在单位", a.unit);
    rs.setText("所在部门", a.department);
}

} // namespace

// The password column is never listed.
QString listQuery() { return QStringLiteral("select 用户编号,用户名称,所在单位,所在部门 from 用户信息表"); }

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

Saved add(Connection &db, const Account &account)
{
    if (nameTaken(db, account.name, {}))
        return Saved::NameTaken;
    const QString hash = PasswordHash::make(account.password);
    // An empty hash means that hashing failed; this returns before a row is added.
    if (hash.isEmpty())
        return Saved::Failed;
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 用户信息表"));
    rs.addNew();
    writeFields(rs, account, false);
    rs.setText("用户密码", hash);
    const bool ok = rs.update();
    rs.close();
    return ok ? Saved::Stored : Saved::Failed;
}

Saved change(Connection &db, const QString &id, const Account &account)
{
    if (!isNumber(id))
        return Saved::NoSuchAccount;
    if (nameTaken(db, account.name, id))
        return Saved::NameTaken;
    const QString hash = account.password.isEmpty() ? QString() : PasswordHash::make(account.password);
    // The hash is empty when no new password was given or when hashing failed. Only the second
    // ends here; the first leaves 用户密码 untouched below.
    if (!account.password.isEmpty() && hash.isEmpty())
        return Saved::Failed;
    Recordset rs;
    rs.bind(&db);
    rs.open(byId(id));
    if (rs.recordCount() == 0) {
        rs.close();
        return Saved::NoSuchAccount;
    }
    // The stored name decides, read before writeFields() can overwrite it; the administrator's
    // unit and department still change.
    writeFields(rs, account, rs.text("用户名称") == Schema::kAdministrator);
    if (!hash.isEmpty())
        rs.setText("用户密码", hash);
    const bool ok = rs.update();
    rs.close();
    return ok ? Saved::Stored : Saved::Failed;
}

bool remove(Connection &db, const QString &id)
{
    if (!isNumber(id))
        return false;
    Recordset rs;
    rs.bind(&db);
    rs.open(byId(id));
    // The order matters: the name is read only when a row was found, and the delete runs only when
    // it is not the administrator's.
    bool ok = rs.recordCount() > 0 && rs.text("用户名称") != Schema::kAdministrator && rs.remove(Recordset::CurrentRow);
    rs.close();
    return ok;
}

SignIn signIn(Connection &db, const QString &name, const QString &password, Account &account)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(byName(name));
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

QStringList names(Connection &db)
{
    Recordset rs;
    rs.bind(&db);
    QStringList out;
    rs.open(QStringLiteral("select 用户名称 from 用户信息表"));
    rs.moveFirst();
    for (int i = rs.recordCount(); i > 0; --i, rs.moveNext())
        out << rs.text("用户名称");
    rs.close();
    return out;
}

} // namespace Accounts
