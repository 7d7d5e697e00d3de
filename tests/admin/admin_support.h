#pragma once
// What the administration tests share: a program folder with a few accounts, units
// and documents, signed in as a chosen user, and readers of what is stored.
#include "records/connection.h"
#include "tests/support/test_support.h"

#include <QStringList>
#include <QVariantList>

// A program folder as shipped plus 张三 (password "zs") and 李四 ("ls"), the units
// 北京市财政局 and 上海市教委, and two documents with three hand-overs.
struct AdminFolder {
    FakeServices fake;
    ProgramFolder folder;
    Connection db;

    explicit AdminFolder(const QString &user = QStringLiteral("admin"));
    ~AdminFolder();

    void addAccount(const QString &name, const QString &password, const QString &unit, const QString &department);
    void addUnit(const QString &name);
};

// Every row of `table` of the database at `path`, each as the values of its columns
// in the table's order, rows in the order of the table's own numbering.
QList<QVariantList> rowsOf(const QString &path, const QString &table);
QList<QVariantList> rowsOf(Connection &db, const QString &table);
