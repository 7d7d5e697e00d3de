/*
 * Runs one SELECT and keeps its rows in memory, where they can be read, changed, added to and
 * deleted. open() prepares the statement, with a row identity in front when a single table is
 * read; without that identity nothing can be stored or deleted. fetchAll() empties the statement
 * into rows_ once, and position_ then points into them. Values set by the caller wait in edits_
 * until update() sends them to the engine; moving to another row drops them.
 */
#include "records/recordset.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/text/date_text.h"
#include "records/engine.h"
#include "records/text/jet_dialect.h"
#include "records/text/sql_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The name the row identity is asked for under. open() leaves that column out of names_, so
// callers cannot reach it as a field.
const QString kRowIdName = QStringLiteral("__row_identity");

// A name as the Access text may give it, in brackets or not, without them.
QString plainName(const QString &name)
{
    const bool bracketed = name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'));
    return bracketed ? name.mid(1, name.size() - 2) : name;
}
} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::bind(Connection *connection)
{
    reset();
    connection_ = connection;
}

void Recordset::reset()
{
    statement_.reset();
    open_ = false;
    hasRowId_ = false;
    table_ = {};
    names_.clear();
    declared_.clear();
    types_.clear();
    rows_.clear();
    position_ = 0;
    adding_ = false;
    edits_.clear();
}

bool Recordset::open(const QString &accessSql)
{
    reset();
    // Set before the checks, so isOpen() is true after a failed open() as well; the return value
    // tells the two apart.
    open_ = true;
    if (!connection_ || !connection_->isConnected())
        return false;
    records::Engine *engine = connection_->engine();
    const QString sql = engine->translate(accessSql);
    table_ = JetDialect::singleTableOf(sql);
    if (table_.isValid()) {
        statement_ = engine->prepare(JetDialect::withRowIdentity(sql, table_, kRowIdName));
        hasRowId_ = statement_ != nullptr;
    }
    // When the engine rejects the text with the identity added, the plain text is tried. The
    // result can then be read, but update() refuses it.
    if (!statement_)
        statement_ = engine->prepare(sql);
    if (!statement_) {
        table_ = {};
        return false;
    }
    // With a row identity, statement column 0 is skipped: three fields come from four columns, and
    // field 0 is column 1.
    for (int i = hasRowId_ ? 1 : 0; i < statement_->columnCount(); ++i) {
        names_ << statement_->columnName(i);
        declared_ << statement_->declaredType(i);
    }
    // -1 marks a type not worked out yet; fieldType() replaces it on the first request.
    types_.fill(-1, names_.size());
    return true;
}

void Recordset::close() { reset(); }

// Rows are read on first need and all at once, so a result never holds the file
// locked while other windows write. Opening a table only to add a row reads nothing.
void Recordset::fetchAll()
{
    if (!statement_)
        return;
    const int n = statement_->columnCount();
    while (statement_->step()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = statement_->value(i);
        rows_.append(std::move(row));
    }
    // Without a statement later calls return at once, so the rows are read a single time.
    statement_.reset();
}

int Recordset::recordCount()
{
    fetchAll();
    return rows_.size();
}

int Recordset::fieldCount() const { return names_.size(); }

QString Recordset::fieldName(int i) const { return names_.value(i); }

// A declared type is answered without reading any row. A column without one is judged by its first
// value that is not null, which makes fetchAll() read the whole result; if every value is null,
// the sample stays null.
int Recordset::fieldType(int i)
{
    if (i < 0 || i >= names_.size())
        return AdoType::Empty;
    if (types_[i] < 0) {
        QVariant sample;
        if (declared_[i].isEmpty()) {
            fetchAll();
            const int c = i + (hasRowId_ ? 1 : 0);
            for (const auto &row : rows_)
                if (!row[c].isNull()) {
                    sample = row[c];
                    break;
                }
        }
        types_[i] = AdoType::fromDeclaredType(declared_[i], sample);
    }
    return types_[i];
}

int Recordset::fieldIndexIn(const QStringList &names, const QString &name)
{
    const int i = names.indexOf(name);
    if (i >= 0)
        return i;
    // Field names, like the engine's, are matched without regard to letter case.
    for (int k = 0; k < names.size(); ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// Gives the place of a field in rows_ and as a key of edits_. With a row identity this is one more
// than the field's index: field 2 is kept at 3. Mixing the two numberings would read the
// neighbouring column.
int Recordset::column(const FieldRef &f) const
{
    const int i = f.index() >= 0 ? f.index() : fieldIndex(f.name());
    if (i < 0 || i >= names_.size())
        return -1;
    return i + (hasRowId_ ? 1 : 0);
}

// The pointer leads into edits_ or rows_ and holds only until either changes, so value() copies
// from it at once. In a row being added only the fields already set are found. In a stored row a
// value set but not yet stored hides the old one.
const QVariant *Recordset::cell(const FieldRef &f)
{
    const int c = column(f);
    if (c < 0)
        return nullptr;
    if (adding_) {
        auto it = edits_.constFind(c);
        return it == edits_.constEnd() ? nullptr : &it.value();
    }
    fetchAll();
    if (position_ < 0 || position_ >= rows_.size())
        return nullptr;
    auto it = edits_.constFind(c);
    if (it != edits_.constEnd())
        return &it.value();
    return &rows_[position_][c];
}

QVariant Recordset::value(const FieldRef &f)
{
    const QVariant *v = cell(f);
    return v ? *v : QVariant();
}

QString Recordset::text(const FieldRef &f)
{
    const QVariant v = value(f);
    if (v.isNull())
        return {};
    const int i = f.index() >= 0 ? f.index() : fieldIndex(f.name());
    const int type = fieldType(i);
    if (type == AdoType::Date || type == AdoType::Timestamp)
        return DateText::toText(DateText::fromStorage(v.toString()));
    // Thirteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is shown as 0.3,
    // not 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 13);
    return v.toString();
}

// Fractions are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Text is read as a
// number first, so " 12.6 " gives 13 and text that is no number gives 0.
qint64 Recordset::bigInteger(const FieldRef &f)
{
    const QVariant v = value(f);
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return std::llround(v.toString().trimmed().toDouble());
    return v.toLongLong();
}

qint32 Recordset::integer(const FieldRef &f)
{
    const qint64 v = bigInteger(f);
    // Values out of range stop at the limit instead of wrapping round: 3000000000 gives
    // 2147483647.
    return static_cast<qint32>(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

double Recordset::real(const FieldRef &f) { return value(f).toDouble(); }

float Recordset::single(const FieldRef &f) { return static_cast<float>(real(f)); }

// Text is true only as 真 or "true" in any letter case; other text, "1" included, is false. Any
// number but 0 is true, so -1 is too, and null is false.
bool Recordset::boolean(const FieldRef &f)
{
    const QVariant v = value(f);
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QStringLiteral("真") || v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return v.toDouble() != 0;
}

QDateTime Recordset::date(const FieldRef &f)
{
    const QVariant v = value(f);
    if (v.isNull())
        return DateText::nullDate();
    return DateText::fromStorage(v.toString());
}

QByteArray Recordset::bytes(const FieldRef &f) { return value(f).toByteArray(); }

bool Recordset::atEnd()
{
    fetchAll();
    return position_ >= rows_.size();
}

void Recordset::moveFirst()
{
    // Leaving the row without update() discards a row being added and all values set.
    adding_ = false;
    edits_.clear();
    position_ = 0;
}

void Recordset::moveLast()
{
    fetchAll();
    adding_ = false;
    edits_.clear();
    // An empty result keeps position 0, which atEnd() reports as the end.
    position_ = qMax(0, int(rows_.size()) - 1);
}

void Recordset::moveNext()
{
    fetchAll();
    adding_ = false;
    edits_.clear();
    // The position stops one past the last row: with three rows it goes no higher than 3.
    if (position_ < rows_.size())
        ++position_;
}

void Recordset::addNew()
{
    // The rows not read so far are not needed for adding one: stop reading.
    statement_.reset();
    // position_ is left alone, so if the new row is dropped, the row that was current before is
    // current again, provided the rows had been read.
    adding_ = true;
    edits_.clear();
}

void Recordset::setValue(const FieldRef &f, const QVariant &v)
{
    const int c = column(f);
    // The comma makes sure the rows are read before position_ is compared with their number. While
    // a row is being added, nothing is read.
    if (c < 0 || (!adding_ && (fetchAll(), position_ >= rows_.size())))
        return;
    // Dates are kept in the one stored form whichever way they are written, so they
    // compare with date bounds and with each other.
    if (v.typeId() == QMetaType::QDateTime)
        edits_[c] = DateText::toStorage(v.toDateTime());
    else if (v.typeId() == QMetaType::QDate)
        edits_[c] = DateText::toStorage(DateText::wallClock(v.toDate()));
    else
        edits_[c] = v;
}

void Recordset::setText(const FieldRef &f, const QString &v) { setValue(f, v); }
void Recordset::setInteger(const FieldRef &f, qint32 v) { setValue(f, QVariant::fromValue<qint64>(v)); }

void Recordset::setDate(const FieldRef &f, const QDateTime &v, bool dateOnly)
{
    const QDateTime dt = dateOnly && v.isValid() ? DateText::wallClock(v.date()) : v;
    setValue(f, DateText::toStorage(dt));
}

bool Recordset::update()
{
    if (!hasRowId_ || !connection_ || !connection_->isConnected())
        return false;
    const bool ok = adding_ ? storeNewRow() : storeChangedRow();
    // The values are dropped after a refused store too, and a refused new row is no longer being
    // added. To try again, the caller has to set everything anew.
    edits_.clear();
    return ok;
}

void Recordset::editedColumns(QStringList *columns, QVariantList *values) const
{
    // The hash has no fixed order, but both lists are filled in one pass, so each value stands
    // beside its column. Taking 1 from the key is right only with a row identity, which update()
    // has checked.
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it) {
        *columns << names_[it.key() - 1];
        *values << it.value();
    }
}

bool Recordset::storeNewRow()
{
    records::Engine *engine = connection_->engine();
    QStringList columns;
    QVariantList values;
    editedColumns(&columns, &values);
    adding_ = false;
    const QString table = plainName(table_.table);
    const QVariant key = engine->insertRow(table, columns, values);
    if (key.isNull())
        return false;
    // The stored row, with what the database filled in, becomes the current row.
    QVector<QVariant> row(names_.size() + 1);
    // Laid out as fetchAll() does it, with the identity in column 0. The values set go in first,
    // so they stand if the row cannot be read back.
    row[0] = key;
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it)
        row[it.key()] = it.value();
    if (auto st = engine->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid=%2")
                                      .arg(SqlText::quotedName(table))
                                      .arg(key.toLongLong()));
        st && st->step())
        for (int k = 0; k < st->columnCount(); ++k) {
            // SELECT * gives the table's own columns, which may be more than the result has or in
            // another order, so they are matched by name and the rest passed over.
            const int i = names_.indexOf(st->columnName(k));
            if (i >= 0)
                row[i + 1] = st->value(k);
        }
    rows_.append(row);
    position_ = rows_.size() - 1;
    return true;
}

bool Recordset::storeChangedRow()
{
    fetchAll();
    // With nothing set, no statement is sent; the answer is then whether there is a current row.
    if (position_ >= rows_.size() || edits_.isEmpty())
        return position_ < rows_.size();
    QStringList columns;
    QVariantList values;
    editedColumns(&columns, &values);
    if (!connection_->engine()->updateRow(plainName(table_.table), rows_[position_][0], columns, values))
        return false;
    // The row in memory changes only after the engine has accepted the update, so a refused one
    // leaves the old values showing.
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it)
        rows_[position_][it.key()] = it.value();
    return true;
}

bool Recordset::remove(int scope)
{
    if (scope != CurrentRow && scope != AllRows)
        return false;
    if (adding_ && scope == CurrentRow) {
        // The current row is the one being added: dropping it stores nothing and
        // deletes nothing that is stored.
        adding_ = false;
        edits_.clear();
        return true;
    }
    if (!hasRowId_ || !connection_ || !connection_->isConnected())
        return false;
    fetchAll();
    adding_ = false;
    edits_.clear();
    records::Engine *engine = connection_->engine();
    const QString table = plainName(table_.table);
    if (scope == CurrentRow) {
        if (position_ >= rows_.size() || !engine->deleteRows(table, {rows_[position_][0]}))
            return false;
        // The position stays, so the following row becomes current. Deleting the last of three
        // rows leaves position 2 with two rows, which is the end.
        rows_.remove(position_);
        return true;
    }
    // All rows or none.
    QVariantList keys;
    // The keys come from the rows held here, so rows added to the table elsewhere since they were
    // read are not deleted.
    for (const auto &row : rows_)
        keys << row[0];
    if (!engine->deleteRows(table, keys))
        return false;
    rows_.clear();
    position_ = 0;
    return true;
}
