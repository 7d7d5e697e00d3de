/*
 * The register's tables are kept here as data, and CREATE statements are composed from that data.
 * createTable() turns one entry of tables() into SQL, using whatever type words its caller passes
 * in. fileStatements() does this for every table with the file's words from fileType() and then
 * appends indexes(). The shared lists are built on first use and kept until the program ends, so
 * the references handed out stay valid.
 */
#include "records/copy/table_layout.h"

#include "records/copy/table_description.h"

#include "records/schema.h"

#include <QVector>

namespace TableLayout {

const QVector<Table> &tables()
{
    // The order of columns here becomes their order in CREATE TABLE.
    static const QVector<Table> all = {
        {Schema::kDocuments,
         {{"登记号", Kind::Text}, {"登记人", Kind::Text}, {"来文时间", Kind::Date}, {"发文时间", Kind::Date},
          {"来文单位", Kind::Text}, {"来文字号", Kind::Text}, {"来源途径", Kind::Text}, {"来文份数", Kind::Whole},
          {"来文页数", Kind::Whole}, {"秘级", Kind::Text}, {"缓急程度", Kind::Text}, {"来文标题", Kind::Text},
          {"来文摘要", Kind::LongText}, {"附件说明", Kind::Text}, {"存放路径", Kind::Text}, {"处理状态", Kind::Text},
          {"拟办意见", Kind::LongText}, {"存档时间", Kind::Date}, {"存档编号", Kind::Text}, {"存档人", Kind::Text},
          {"存档位置", Kind::Text}}},
        {Schema::kCirculation,
         {{"登记号", Kind::Text}, {"传阅序号", Kind::Text}, {"传阅时间", Kind::Date}, {"阅文人员", Kind::Text},
          {"阅文意见", Kind::Text}, {"返回时间", Kind::Date}, {"备注", Kind::Text}, {"记录顺序", Kind::Numbered}}},
        {Schema::kUsers,
         {{"用户编号", Kind::Numbered}, {"用户名称", Kind::Text}, {"用户密码", Kind::Text}, {"所在单位", Kind::Text},
          {"所在部门", Kind::Text}}},
        {Schema::kSenderUnits, {{"单位编号", Kind::Numbered}, {"单位名称", Kind::Text}}},
        {Schema::kReportInfo, {{"处理笺标题", Kind::Text}}},
    };
    return all;
}

namespace {

// The file's declared types give the column kinds the recordset reports; its numbered
// columns are the row identity itself.
QString fileType(Kind k)
{
    switch (k) {
    case Kind::Text:
        return QStringLiteral("VARCHAR(255)");
    case Kind::LongText:
        return QStringLiteral("LONGTEXT");
    case Kind::Whole:
        return QStringLiteral("INTEGER");
    case Kind::Date:
        return QStringLiteral("DATETIME");
    case Kind::Numbered:
        // SQLite accepts AUTOINCREMENT only on the table's single INTEGER PRIMARY KEY, so a table
        // can have at most one Numbered column. Keys of deleted rows are not given out again.
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return {};
}

} // namespace

// With fileType and an empty `first`, the columns 单位编号 and 单位名称 give "(单位编号 INTEGER PRIMARY KEY
// AUTOINCREMENT, 单位名称 VARCHAR(255))". Names go in unquoted, so each must be valid as a bare
// identifier.
QString createTable(const Table &t, QString (*typeOf)(Kind), const QString &first)
{
    QStringList columns;
    if (!first.isEmpty())
        columns << first;
    for (const Column &c : t.columns)
        columns << QString::fromUtf8(c.name) + QLatin1Char(' ') + typeOf(c.kind);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, columns.join(QStringLiteral(", ")));
}

const QStringList &indexes()
{
    static const QStringList all = {
        QStringLiteral("CREATE UNIQUE INDEX 收文登记表_登记号 ON 收文登记表 (登记号)"),
        QStringLiteral("CREATE INDEX 传阅登记表_登记号 ON 传阅登记表 (登记号, 记录顺序)"),
    };
    return all;
}

const QStringList &fileStatements()
{
    static const QStringList statements = [] {
        QStringList all;
        for (const Table &t : tables())
            all << createTable(t, fileType, QString());
        // Tables come before indexes, because an index can only be created on an existing table.
        return all + indexes();
    }();
    return statements;
}

// Empty both for an unknown table and for one without a Numbered column.
QStringList numberedColumns(const QString &table)
{
    QStringList names;
    for (const Table &t : tables())
        if (t.name == table)
            for (const Column &c : t.columns)
                if (c.kind == Kind::Numbered)
                    names << QString::fromUtf8(c.name);
    return names;
}

} // namespace TableLayout
