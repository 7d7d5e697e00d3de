#include "records/row_stream.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/engine.h"

RowStream::RowStream(Connection *connection) : connection_(connection) {}

RowStream::~RowStream() = default;

bool RowStream::open(const QString &accessSql)
{
    statement_.reset();
    translated_.clear();
    names_.clear();
    types_.clear();
    row_.clear();
    hasRow_ = false;
    if (!connection_ || !connection_->isConnected())
        return false;
    records::Engine *engine = connection_->engine();
    translated_ = engine->translate(accessSql);
    statement_ = engine->prepare(translated_);
    if (!statement_) {
        translated_.clear();
        return false;
    }
    const int n = statement_->columnCount();
    QStringList declared;
    for (int i = 0; i < n; ++i) {
        names_ << statement_->columnName(i);
        declared << statement_->declaredType(i);
    }
    readRow(); // ends the statement when there is no row
    // A computed column takes the kind of the value its first row holds.
    for (int i = 0; i < n; ++i)
        types_ << AdoType::fromDeclaredType(declared[i], row_.value(i));
    return true;
}

int RowStream::count()
{
    if (translated_.isEmpty() || !connection_ || !connection_->isConnected())
        return 0;
    auto counted = connection_->engine()->prepare(QStringLiteral("SELECT count(*) FROM (") + translated_ +
                                                  QStringLiteral(") AS counted"));
    return counted && counted->step() ? counted->value(0).toInt() : 0;
}

void RowStream::moveNext()
{
    if (hasRow_)
        readRow();
}

void RowStream::readRow()
{
    hasRow_ = statement_ && statement_->step();
    if (!hasRow_) {
        row_.clear();
        statement_.reset(); // the read lock ends with the last row
        return;
    }
    const int n = names_.size();
    row_.resize(n);
    for (int i = 0; i < n; ++i)
        row_[i] = statement_->value(i);
}
