/*
 * Fills the boxes of the document windows and reads back what landed in 收文登记表. Reads and inserts
 * each open a fresh Connection through RecordStore::connect, so what a test sees is what the
 * register holds, not what a window still shows. The typing helpers replace a box's whole content
 * by editing steps.
 */
#pragma once
// Reading back what the document windows stored, and filling their boxes as typing would.
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "tests/support/register_fixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

// One stored row of 收文登记表, read through a connection of its own.
struct StoredDocument {
    // Stays false both when the connection fails and when no row has the number; text() then gives
    // an empty string, integer() 0 and date() an invalid QDateTime. A column left out of the lists
    // in storedDocument reads the same way.
    bool found = false;
    QHash<QString, QVariant> values;
    QString text(const char *column) const { return values.value(QString::fromUtf8(column)).toString(); }
    int integer(const char *column) const { return values.value(QString::fromUtf8(column)).toInt(); }
    QDateTime date(const char *column) const { return values.value(QString::fromUtf8(column)).toDateTime(); }
};

inline StoredDocument storedDocument(const QString &number)
{
    StoredDocument d;
    Connection db;
    if (!RecordStore::connect(db))
        return d;
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表 where 登记号=") + SqlText::quoted(number));
    if (rs.recordCount() == 0)
        return d;
    d.found = true;
    for (const char *c : {"登记号", "登记人", "来文单位", "来文字号", "来源途径", "秘级", "缓急程度", "来文标题",
                          "来文摘要", "附件说明", "存放路径", "处理状态", "拟办意见", "存档编号", "存档人", "存档位置"})
        d.values.insert(QString::fromUtf8(c), rs.text(c));
    for (const char *c : {"来文份数", "来文页数"})
        d.values.insert(QString::fromUtf8(c), rs.integer(c));
    for (const char *c : {"来文时间", "发文时间", "存档时间"})
        d.values.insert(QString::fromUtf8(c), rs.date(c));
    return d;
}

// Gives -1 when the register cannot be reached, so that a failed connection is not mistaken for an
// empty table, which gives 0.
inline int documentCount()
{
    Connection db;
    if (!RecordStore::connect(db))
        return -1;
    Recordset rs;
    rs.bind(&db);
    rs.open(QStringLiteral("select * from 收文登记表"));
    return rs.recordCount();
}

inline void addDocuments(const QStringList &numbers)
{
    Connection db;
    RecordStore::connect(db);
    for (const QString &n : numbers)
        addDocument(db, {n, QStringLiteral("新登记"), QStringLiteral("2026-01-05"), QStringLiteral("某单位"),
                         QStringLiteral("某字〔2026〕1号"), QStringLiteral("标题") + n});
}

// Deletes and inserts instead of calling setText, which would not emit textEdited and would reset
// the modified flag.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    edit->insert(text);
}

inline void typeInto(QPlainTextEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->textCursor().removeSelectedText();
    edit->insertPlainText(text);
}
