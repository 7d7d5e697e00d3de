/*
 * Answers questions about an Access file by starting a child process for each one and reading its
 * reply as a byte stream. The first half is the program's side: open() stores the path, the
 * password and the table list, which rows() and readAll() then rely on, so it comes first. The
 * second half runs in the child, where serveJetRequest() opens the file with JetSource and writes
 * the reply. The two halves share no state but the order of the fields on the wire, so a change to
 * one needs the same change in the other.
 */
#include "records/copy/jet_reader.h"

#include "records/isolation/child_process.h"
#include "records/isolation/wire.h"

#include <QTextStream>
#include <cstdio>

namespace records {

namespace {

using Problem = JetSource::Problem;
using Isolation::ChildProcess;

const QString kProgram = QStringLiteral("velmora-jet-reader");
constexpr quint8 kRow = 'R', kEnd = 'E';
// Far more than any register needs, far less than the machine has.
constexpr qint64 kChildMemory = qint64(2) << 30;
constexpr int kChildSeconds = 3600;

std::unique_ptr<ChildProcess> startChild(const QStringList &arguments, const QString &password)
{
    auto child = std::make_unique<ChildProcess>();
    // The password travels on the standard input, not among the arguments; the newline ends the
    // one line the child reads.
    if (!child->start(kProgram, arguments, password.toUtf8() + '\n'))
        return nullptr;
    child->closeInput();
    return child;
}

Problem problemFrom(quint8 code)
{
    // A byte above InvalidText is no known problem and counts as damage. This rests on InvalidText
    // having the highest value in the enum.
    return code <= quint8(Problem::InvalidText) ? Problem(code) : Problem::Damaged;
}

// The problem a finished child reported; a child that did not end well read a damaged file.
Problem outcome(ChildProcess &child, bool read, quint8 code)
{
    // The child is finished even when its reply was cut short. Its code counts only if the reply
    // was read and the process exited by itself: a child that reports None and then crashes still
    // gives Damaged.
    const bool exited = child.finish() == ChildProcess::Ended::Exited;
    return read && exited ? problemFrom(code) : Problem::Damaged;
}

} // namespace

Problem JetReader::open(const QString &path, const QString &password)
{
    path_ = path;
    password_ = password;
    tables_.clear();
    columns_.clear();
    rowCounts_.clear();
    const std::unique_ptr<ChildProcess> child = startChild({QStringLiteral("open"), path}, password);
    if (!child)
        return Problem::Damaged;
    Wire::In in(*child);
    quint8 code = 0;
    qint64 tables = 0;
    bool read = in.byte(&code);
    // A count follows only when the code is None. The limits here and on the columns keep a
    // garbled reply from driving the loops without end.
    if (read && code == quint8(Problem::None))
        read = in.number(&tables) && tables >= 0 && tables < 100000;
    for (qint64 t = 0; read && t < tables; ++t) {
        QString name;
        qint64 rows = 0, columns = 0;
        read = in.text(&name) && in.number(&rows) && in.number(&columns) && columns >= 0 && columns <= 4096;
        QList<Column> cols;
        for (qint64 c = 0; read && c < columns; ++c) {
            Column col;
            qint64 type = 0;
            read = in.text(&col.name) && in.number(&type);
            col.type = int(type);
            cols << col;
        }
        // The three lists grow together, so one index serves them all. A table whose reading broke
        // off is added too, but `read` is then false and the lists are emptied below.
        tables_ << name;
        rowCounts_ << rows;
        columns_ << cols;
    }
    const Problem problem = outcome(*child, read, code);
    if (problem != Problem::None) {
        tables_.clear();
        columns_.clear();
        rowCounts_.clear();
    }
    return problem;
}

QList<JetReader::Column> JetReader::columns(const QString &table) const
{
    const int i = tables_.indexOf(table);
    return i < 0 ? QList<Column>() : columns_[i];
}

qint64 JetReader::rowCount(const QString &table) const
{
    const int i = tables_.indexOf(table);
    return i < 0 ? 0 : rowCounts_[i];
}

// Returns only after the child has gone through the whole table; the reply is a single code byte.
Problem JetReader::readAll(const QString &table) const
{
    const std::unique_ptr<ChildProcess> child = startChild({QStringLiteral("check"), path_, table}, password_);
    if (!child)
        return Problem::Damaged;
    quint8 code = 0;
    const bool read = Wire::In(*child).byte(&code);
    return outcome(*child, read, code);
}

std::unique_ptr<JetReaderRows> JetReader::rows(const QString &table) const
{
    if (!tables_.contains(table))
        return nullptr;
    std::unique_ptr<ChildProcess> child = startChild({QStringLiteral("rows"), path_, table}, password_);
    if (!child)
        return nullptr;
    // The child stays alive with the returned object and is read as next() is called. The wire
    // carries no column count for a row, so the number learnt by open() tells how many values to
    // take. The constructor is private, which rules out make_unique.
    return std::unique_ptr<JetReaderRows>(new JetReaderRows(std::move(child), int(columns(table).size())));
}

JetReaderRows::JetReaderRows(std::unique_ptr<ChildProcess> child, int columns)
    : child_(std::move(child)), columns_(columns)
{
}

// Defined here because the header only declares ChildProcess, and unique_ptr needs the full type
// to delete it.
JetReaderRows::~JetReaderRows() = default;

// Ends the reading for good and keeps the first problem met. The row is cleared so that value()
// cannot return part of a broken one.
bool JetReaderRows::fail(Problem p)
{
    ended_ = true;
    row_.clear();
    if (problem_ == Problem::None)
        problem_ = p;
    return false;
}

bool JetReaderRows::next()
{
    if (ended_)
        return false;
    Wire::In in(*child_);
    quint8 kind = 0;
    if (!in.byte(&kind))
        return fail(Problem::Damaged);
    if (kind == kEnd) {
        quint8 code = 0;
        const Problem p = outcome(*child_, in.byte(&code), code);
        ended_ = true;
        row_.clear();
        if (p != Problem::None)
            problem_ = p;
        return false;
    }
    if (kind != kRow)
        return fail(Problem::Damaged);
    row_.resize(columns_);
    for (int c = 0; c < columns_; ++c)
        if (!in.value(&row_[c]))
            return fail(Problem::Damaged);
    ++read_;
    return true;
}

// ---- the child's side ----

namespace {

int serveOpen(const JetSource &source, Problem opened, Wire::Out &out)
{
    // The code goes first and stands alone when the file did not open. That is still a complete
    // answer, hence the 0.
    out.byte(quint8(opened));
    if (opened != Problem::None)
        return 0;
    out.number(source.tables().size());
    for (const QString &table : source.tables()) {
        const QList<JetSource::Column> columns = source.columns(table);
        out.text(table);
        out.number(source.rowCount(table));
        out.number(columns.size());
        for (const JetSource::Column &c : columns) {
            out.text(c.name);
            out.number(c.type);
        }
    }
    return 0;
}

int serveRows(const JetSource &source, const QString &table, Wire::Out &out)
{
    const std::unique_ptr<JetRows> rows = source.rows(table);
    if (!rows) {
        out.byte(kEnd);
        out.byte(quint8(Problem::Damaged));
        return 0;
    }
    const int n = rows->columnCount();
    QVariantList values(n);
    while (rows->next()) {
        // The values are fetched before the row's tag is written, since value() may itself find a
        // problem. Such a row is left out whole and the end tag follows with the problem.
        for (int c = 0; c < n; ++c)
            values[c] = rows->value(c);
        if (rows->problem() != Problem::None)
            break;
        out.byte(kRow);
        for (const QVariant &v : values)
            out.value(v);
        if (!out.flushIfFull())
            return 1;
    }
    out.byte(kEnd);
    out.byte(quint8(rows->problem()));
    return 0;
}

} // namespace

int serveJetRequest(const QStringList &arguments)
{
    // The limits are set before the file is touched, so they cover all the work libmdb does on it.
    Isolation::limitThisChild(kChildMemory, kChildSeconds);
    if (arguments.size() < 2)
        return 2;
    const QString request = arguments[0], path = arguments[1], table = arguments.value(2);
    QTextStream input(stdin);
    const QString password = input.readLine();
    JetSource source;
    // Each request runs in a new process, so the file is opened and its password checked again
    // every time.
    const Problem opened = source.open(path, password);
    Wire::Out out;
    // Stays 2 for a request that is none of the three.
    int code = 2;
    if (request == QLatin1String("open")) {
        code = serveOpen(source, opened, out);
    } else if (request == QLatin1String("check")) {
        out.byte(quint8(opened != Problem::None ? opened : source.readAll(table)));
        code = 0;
    } else if (request == QLatin1String("rows")) {
        if (opened != Problem::None) {
            out.byte(kEnd);
            out.byte(quint8(opened));
            code = 0;
        } else {
            code = serveRows(source, table, out);
        }
    }
    return out.flush() ? code : 1;
}

} // namespace records
