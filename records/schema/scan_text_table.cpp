#include "records/schema/scan_text_table.h"

namespace ScanTextTable {

namespace {

const QString kIndex = QStringLiteral("收文附件文字_存放路径");

} // namespace

QString name() { return QStringLiteral("收文附件文字"); }

QStringList statements()
{
    // 大小 is the size of the file read, 读取时间 when (date text form); 文字 is empty
    // for a file that could not be read. The key is an index of its own, which a
    // register that lost it gets again as it gets the lists' indexes.
    return {QStringLiteral("CREATE TABLE 收文附件文字 (存放路径 TEXT NOT NULL, 状态 INTEGER NOT NULL, "
                           "页数 INTEGER NOT NULL, 大小 BIGINT NOT NULL, 文字 TEXT NOT NULL, 读取时间 TEXT NOT NULL)"),
            indexStatement()};
}

QString indexStatement() { return QStringLiteral("CREATE UNIQUE INDEX %1 ON 收文附件文字 (存放路径)").arg(kIndex); }

QStringList missing(const QStringList &tables, const QStringList &indexes)
{
    if (!tables.contains(name()))
        return statements();
    return indexes.contains(kIndex) ? QStringList() : QStringList{indexStatement()};
}

bool isOwnTable(const QString &table) { return table == name(); }

} // namespace ScanTextTable
