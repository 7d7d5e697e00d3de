#pragma once
// 操作日志, the register's log of changes: one row per change, written by append() in
// the transaction of the change itself, so a change and its row are stored together
// or not at all. The rows form a chain (audit_chain.h) that check() reads again.
//
// The table is the engine's, not the register's: no window, import, export, backup or
// restore lists it. On a server the register's role may only add rows to it (its
// UPDATE, DELETE and TRUNCATE are revoked and a trigger refuses them); a file has no
// roles, and there the chain is the protection.
#include "records/audit_chain.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace records {
class Engine;
}

namespace AuditLog {

// The table and its columns in their stored order (日志号 first, the two hashes last).
const QString &table();
const QStringList &columns();
bool isOwnTable(const QString &name);

// The statements that lay the log out: in a new register, and in an older one
// that lacks it (the same statements; the server's include the guard of its rows).
QStringList fileLayout();
QStringList serverLayout();
// The log's index (by 对象), which an older register may lack on its own.
const QString &indexName();
QString indexStatement();

// The kinds of change, as the log names them.
namespace Kind {
inline const QString Register = QStringLiteral("登记");
inline const QString Edit = QStringLiteral("信息修改");
inline const QString Opinion = QStringLiteral("拟办");
inline const QString Circulate = QStringLiteral("传阅");
inline const QString Return = QStringLiteral("返回");
inline const QString EndCirculation = QStringLiteral("传阅结束");
inline const QString Archive = QStringLiteral("存档");
inline const QString Delete = QStringLiteral("删除");
inline const QString Initialise = QStringLiteral("初始化");
inline const QString Restore = QStringLiteral("数据恢复导入");
inline const QString Import = QStringLiteral("Tablift导入");
inline const QString Account = QStringLiteral("账号修改");
inline const QString SenderUnit = QStringLiteral("来文单位修改");
inline const QString SheetTitle = QStringLiteral("处理笺标题设置");
inline const QString SignIn = QStringLiteral("登录");
inline const QString SignInRefused = QStringLiteral("登录被拒绝");
} // namespace Kind

// Every kind, in the order the log window offers them.
const QStringList &kinds();

// What the log window lists: rows of a period (days, either end open when null), of an
// account, a kind and a 登记号 (each ignored when empty), newest first.
struct Filter {
    QDate from, to;
    QString account, kind, subject;
};
// The statement of the rows `filter` lets through (Access dialect, like every list of
// the program), with the columns the window shows; and their count.
QString listStatement(const Filter &filter);
QString countStatement(const Filter &filter);
// The rows of one document, newest first.
QString documentStatement(const QString &number);

// One changed column. A secret (a password or its hash) is logged as changed, never
// with its values.
struct Change {
    QString column;
    QVariant before;
    QVariant after;
    bool secret = false;
};

struct Entry {
    QString kind;
    QString subject; // the 登记号, account or table the change is about
    QVector<Change> changes;
};

// The columns whose values differ between `before` and `after` (by name; a column
// only one of them holds counts as changed from or to empty).
QVector<Change> differences(const QHash<QString, QVariant> &before, const QHash<QString, QVariant> &after);

// Who changes the register from this program: the signed-in account (empty before
// sign-in) and the clock the log reads (the program's clock; the computer's until set).
void setAccount(const QString &account);
QString account();
void setClock(std::function<QDateTime()> clock);
QString workstation();

// Appends the entry's row inside the caller's open transaction; false when it could
// not be written (the caller then fails and rolls back its change).
bool append(records::Engine &engine, const Entry &entry);

// The same through any handle on the register: `firstRow` gives the first row of a
// query (none when it has no row, false when it failed), `run` runs a statement with
// bound values. For the copies that work through a handle of their own (a restore).
struct Handle {
    bool onServer = false;
    std::function<bool(const QString &sql, QVariantList *row)> firstRow;
    std::function<bool(const QString &sql, const QVariantList &values)> run;
};
bool append(const Handle &handle, const Entry &entry);

// The text of a change's columns as the 明细 column keeps it, one line per column.
QString detailText(const QVector<Change> &changes);

// The result of reading the whole chain again.
struct Verdict {
    bool read = false; // false when the log could not be read
    AuditChain::Check::Break found = AuditChain::Check::Break::None;
    qint64 rows = 0;
    qint64 firstBroken = 0;
};
Verdict check(records::Engine &engine);
// What 校验 tells the user about a verdict.
QString verdictText(const Verdict &verdict);

} // namespace AuditLog
