#pragma once
// An office's old register kept in an Access file (Jet 4, or Jet 3 as Access 97 kept
// it, by the options' version), as the tests and the benchmarks write it: the five
// tables with the column types of the Access register (Text, Long Integer, Date/Time,
// Memo for the long texts), rows made on demand.
// Documents 0 to 5 carry what a reader gets wrong first: Chinese text with 〔〕 and
// quotes, a 来文摘要 of 70,000 characters, the dates 100-01-01, 1899-12-30, one in
// 1940, one before 1899-12-30 with a time, today with a time, empty texts and nulls.
#include "tests/support/jet_writer.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace AccessRegister {

constexpr int kLongAbstract = 70000; // the length of document 1's 来文摘要

struct Size {
    int documents = 5000;
    int perDocument = 2; // hand-overs per document
};

// The five tables of such a file.
QList<JetWriter::Table> tables(Size size);

// The number of rows of `table` and row `r` of it as the register keeps it after a
// restore, in the register's column order: texts, whole numbers, dates in the stored
// form "YYYY-MM-DD HH:MM:SS", nulls. 用户密码 holds the password as the file keeps it.
qint64 rowCount(const QString &table, Size size);
QVariantList storedRow(const QString &table, qint64 r, Size size = {});

// Writes such a file; false when it could not be written. Every text of it fits code
// page 936, so a Jet 3 file holds the same rows.
bool write(const QString &path, Size size, const JetWriter::Options &options = {});

} // namespace AccessRegister
