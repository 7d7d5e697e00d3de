#pragma once
// What the records tests share: a program folder with its connection, rows added and
// read the way the windows do, file bytes, and a small register of hand-overs.
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tests/support/test_support.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace RecordsTests {

using Fields = QList<QPair<QString, QVariant>>;

QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

// A program folder with the shipped database and a connection to it made through the
// connection routine.
struct Store {
    ProgramFolder folder;
    Connection db;
    bool connected = RecordStore::connect(db);
};

// Adds one row the way the windows do: open the table, add new, write by name, update.
bool addRow(Connection &db, const QString &table, const Fields &fields);
bool addDocument(Connection &db, const QString &number, const Fields &more = {});
// Every value of one field of a result, read in the calling order the windows use.
QStringList readColumn(Connection &db, const QString &sql, const FieldRef &field);
int countRows(Connection &db, const QString &sql);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray randomBytes(int n, quint32 seed);

extern const QStringList kDocumentColumns;
extern const QStringList kCirculationColumns;

// Documents in several states with their hand-overs, entered in the order that gives
// 记录顺序: the latest hand-over of 202400010 is 王五, and one of its hand-overs has no
// reader.
bool seedCirculation(Connection &db);

} // namespace RecordsTests
