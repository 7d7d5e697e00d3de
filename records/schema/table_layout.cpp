#include "records/schema/table_layout.h"

#include "records/schema/keyword_pairs.h"
#include "records/schema/order_keys.h"
#include "records/schema/scan_text_table.h"
#include "records/schema/table_description.h"

#include "records/schema.h"

#include <QHash>
#include <QVector>

namespace TableLayout {

const QVector<Table> &tables()
{
    static const QVector<Table> all = {
        {Schema::kDocuments,
         {{"登记号", Kind::Code}, {"登记人", Kind::Text}, {"来文时间", Kind::Date}, {"发文时间", Kind::Date},
          {"来文单位", Kind::Text}, {"来文字号", Kind::Text}, {"来源途径", Kind::Text}, {"来文份数", Kind::Whole},
          {"来文页数", Kind::Whole}, {"秘级", Kind::Text}, {"缓急程度", Kind::Text}, {"来文标题", Kind::Text},
          {"来文摘要", Kind::LongText}, {"附件说明", Kind::Text}, {"存放路径", Kind::Text}, {"处理状态", Kind::Text},
          {"拟办意见", Kind::LongText}, {"存档时间", Kind::Date}, {"存档编号", Kind::Text}, {"存档人", Kind::Text},
          {"存档位置", Kind::Text}}},
        {Schema::kCirculation,
         {{"登记号", Kind::Code}, {"传阅序号", Kind::Text}, {"传阅时间", Kind::Date}, {"阅文人员", Kind::Text},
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
    case Kind::Code:
        return QStringLiteral("VARCHAR(255)");
    case Kind::LongText:
        return QStringLiteral("LONGTEXT");
    case Kind::Whole:
        return QStringLiteral("INTEGER");
    case Kind::Date:
        return QStringLiteral("DATETIME");
    case Kind::Numbered:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return {};
}

} // namespace

QString createTable(const Table &t, QString (*typeOf)(Kind), const QString &first)
{
    QStringList columns;
    if (!first.isEmpty())
        columns << first;
    for (const Column &c : t.columns)
        columns << QString::fromUtf8(c.name) + QLatin1Char(' ') + typeOf(c.kind);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, columns.join(QStringLiteral(", ")));
}

bool kindOf(const QString &column, Kind *kind)
{
    bool found = false;
    for (const Table &t : tables())
        for (const Column &c : t.columns)
            if (column == QString::fromUtf8(c.name)) {
                if (found && *kind != c.kind)
                    return false;
                *kind = c.kind;
                found = true;
            }
    return found;
}

ColumnOrder columnOrder(const QString &column)
{
    // Asked for every term of every ORDER BY: the names are looked up once.
    static const QHash<QString, ColumnOrder> orders = [] {
        QHash<QString, ColumnOrder> all;
        for (const Table &t : tables())
            for (const Column &c : t.columns) {
                const QString name = QString::fromUtf8(c.name);
                Kind k = Kind::Text;
                if (!kindOf(name, &k))
                    all.insert(name, ColumnOrder::Other);
                else if (k == Kind::Code || k == Kind::Date)
                    all.insert(name, ColumnOrder::Bytes);
                else
                    all.insert(name, k == Kind::Text ? ColumnOrder::Text : ColumnOrder::Other);
            }
        return all;
    }();
    return orders.value(column, ColumnOrder::Other);
}

QString serverTextKey(const QString &expression)
{
    // 100 characters make at most 801 bytes of key, well inside the server's limit of
    // an index entry (about 2,700 bytes) even beside a filter column.
    return QStringLiteral("velmora_order(left(%1, 100))").arg(expression);
}

namespace {
const QString kNotPlainOnFile = QStringLiteral("登记号 GLOB '*[^ -~]*'");
const QString kNotPlainOnServer = QStringLiteral("登记号 ~ '[^ -~]'");
} // namespace

QString plainCodesProbe(bool server)
{
    return QStringLiteral("SELECT 1 FROM 收文登记表 WHERE %1 LIMIT 1").arg(server ? kNotPlainOnServer : kNotPlainOnFile);
}

// The state views (处理状态 given) and the view of every document, sorted by each
// sortable column; the hand-overs by register number (the latest of a document) and
// by return and hand-over time (the overdue ones).
const QVector<Index> &indexes()
{
    static const QVector<Index> all = [] {
        const QString documents = Schema::kDocuments;
        const QString state = QStringLiteral("处理状态");
        QVector<Index> list = {
            {QStringLiteral("收文登记表_登记号"), documents, {QStringLiteral("登记号")}, 0, true},
            {QStringLiteral("传阅登记表_登记号"), Schema::kCirculation, {QStringLiteral("登记号"), QStringLiteral("记录顺序")}, 2},
            // With the document's number, so the overdue count reads the index alone.
            {QStringLiteral("传阅登记表_返回时间"), Schema::kCirculation,
             {QStringLiteral("返回时间"), QStringLiteral("传阅时间"), QStringLiteral("登记号")}, 3},
            {QStringLiteral("收文登记表_状态_登记号"), documents, {state, QStringLiteral("登记号")}, 1},
            // The register numbers with a character beyond ASCII, found at once (see
            // plainCodesProbe): usually none.
            {QStringLiteral("收文登记表_登记号_非ASCII"), documents, {QStringLiteral("登记号")}, 1, false, false,
             kNotPlainOnFile, kNotPlainOnServer},
        };
        for (const char *column : {"来文时间", "存档时间", "登记人", "来文单位", "来文字号", "来文标题"}) {
            const QString c = QString::fromUtf8(column);
            const bool text = columnOrder(c) == ColumnOrder::Text;
            list.append({documents + QStringLiteral("_状态_") + c, documents, {state, c}, 1, false, text});
            list.append({documents + QLatin1Char('_') + c, documents, {c}, 0, false, text});
        }
        // A range of dates with the register number beside each date: a window of the
        // range sorted by number is found from the index alone.
        for (const char *column : {"来文时间", "存档时间"}) {
            const QString c = QString::fromUtf8(column), code = QStringLiteral("登记号");
            list.append({documents + QStringLiteral("_状态_") + c + QLatin1Char('_') + code, documents,
                         {state, c, code}, 1});
            list.append({documents + QLatin1Char('_') + c + QLatin1Char('_') + code, documents, {c, code}, 0});
        }
        return list;
    }();
    return all;
}

namespace {

// On the server an index that orders lists by a column ends with the row identity, the
// tie-break of the lists' ORDER BY (the file's indexes end with it by themselves). A
// text's order key is followed by the whole text's key, which no index holds.
QStringList serverKeys(const Index &index)
{
    QStringList keys;
    for (int i = 0; i < index.keys.size(); ++i) {
        const QString &key = index.keys[i];
        if (i < index.orderFrom)
            keys << key;
        else if (columnOrder(key) == ColumnOrder::Text)
            keys << serverTextKey(key) + QStringLiteral(" NULLS FIRST");
        else
            keys << key + QStringLiteral(" NULLS FIRST");
    }
    const bool ordersBytes = index.orderFrom < index.keys.size() && !index.serverOnly;
    if (ordersBytes && !index.unique)
        keys << QStringLiteral("rowid");
    return keys;
}

} // namespace

bool isUniqueColumn(const QString &table, const QString &column)
{
    for (const Index &i : indexes())
        if (i.unique && i.table == table && i.keys == QStringList{column})
            return true;
    return false;
}

QString createIndex(const Index &index, bool server)
{
    const QString where = server ? index.serverWhere : index.fileWhere;
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
               .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, index.table,
                    (server ? serverKeys(index) : index.keys).join(QStringLiteral(", "))) +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

QString serverKeyOptions(const Index &index)
{
    QStringList options;
    for (const QString &key : serverKeys(index))
        options << (key.endsWith(QLatin1String(" NULLS FIRST")) ? QStringLiteral("2") : QStringLiteral("0"));
    return options.join(QLatin1Char(' '));
}

const QStringList &fileStatements()
{
    static const QStringList statements = [] {
        QStringList all;
        for (const Table &t : tables())
            all << createTable(t, fileType, QString());
        for (const Index &i : indexes())
            if (!i.serverOnly)
                all << createIndex(i, false);
        return all << OrderKeys::statements() << KeywordPairs::fileStatements() << ScanTextTable::statements();
    }();
    return statements;
}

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
