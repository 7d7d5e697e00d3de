#pragma once
// What the test writer does differently for Jet 3 (Access 97) files, after the
// description of the format by the mdbtools project (HACKING.md): text in the code
// page of the system that wrote the file (here 936, simplified Chinese), and rows whose
// offsets are single bytes, reaching past 256 through a jump table. Only
// jet_writer.cpp uses this.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace JetWriter::Jet3 {

// `text` in code page 936; nothing when one of its characters has no place there
// (a fixture that asks for one is wrong, not the file).
std::optional<QByteArray> codePage936(const QString &text);

// A whole row from its start (the column count, the fixed columns, the variable
// ones), where each variable column starts, and the null mask: the end of the data,
// the variable columns' offsets from the last to the first, the jump table, their
// count, the mask. Empty when the row's tail cannot be written with one-byte offsets.
QByteArray finishRow(const QByteArray &data, const QList<int> &starts, const QByteArray &nullMask);

} // namespace JetWriter::Jet3
