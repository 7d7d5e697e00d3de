#include "records/copy/row_stream.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/engine.h"

RowStream::RowStream(Connection *connection) : connection_(connection) {}

RowStream::~RowStream() = default;

bool RowStream::open(const QString &accessSql)
{
    statement_.reset();
    names_.clear();
    types_.clear();
    row_.clear();
    hasRow_ = false;
    if (!connection_ || !connection_->isConnected())
        return false;
    records::Engine *engine = connection_->engine();
    statement_ = engine->prepare(engine->translate(accessSql));
    if (!statement_)
        return false;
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
