/*
 * Reads a result row by row, holding only the current row in memory. Each way of opening gives
 * openBy() a function that makes the SQL, which is called only on a live connection.
 * openTranslated() then prepares that SQL and reads the first row at once, so an opened stream
 * stands either on a row or at its end. The statement is freed when the rows run out, on close()
 * or on the next opening.
 */
#include "records/row_stream.h"

#include "records/ado_types.h"
#include "records/connection.h"
#include "records/engine.h"
#include "records/text/sql_tokens.h"

#include <limits>

namespace {

// The statement up to its own ORDER BY, the one outside every parenthesis.
QString withoutOwnOrder(const QString &accessSql)
{
    using namespace SqlTokens;
    const QVector<Token> toks = tokenize(accessSql);
    // Only an ORDER BY at depth 0 is cut. In "select a from (select b from t order by b) order by
    // a" the inner one is met at depth 1 and stays, and the text ends after the closing
    // parenthesis.
    int depth = 0;
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == Kind::Symbol && toks[i].text == QLatin1String("("))
            ++depth;
        else if (toks[i].kind == Kind::Symbol && toks[i].text == QLatin1String(")"))
            --depth;
        else if (depth == 0 && isWord(toks[i], "order")) {
            const int by = nextSolid(toks, i + 1);
            if (by < toks.size() && isWord(toks[by], "by"))
                return join(toks.mid(0, i));
        }
    }
    return accessSql;
}

} // namespace

RowStream::RowStream(Connection *connection) : connection_(connection) {}

RowStream::~RowStream() = default;

bool RowStream::openBy(const std::function<QString(records::Engine &)> &statement, Reading reading)
{
    // The empty text makes openTranslated() clear the previous result and return false before it
    // touches the connection.
    if (!connection_ || !connection_->isConnected())
        return openTranslated({}, reading);
    return openTranslated(statement(*connection_->engine()), reading);
}

bool RowStream::open(const QString &accessSql)
{
    return openBy([&](records::Engine &e) { return e.translate(accessSql); }, Reading::Forward);
}

bool RowStream::openWindow(const QString &accessSql, int first, int count)
{
    return openBy([&](records::Engine &e) { return e.windowOfTranslated(e.translate(accessSql), first, count); },
                  Reading::Window);
}

bool RowStream::openFrom(const QString &accessSql, int first)
{
    if (first <= 0)
        return open(accessSql);
    return openBy([&](records::Engine &e) {
        // The largest int serves as "no limit": all rows from `first` on are read.
        return e.windowOfTranslated(e.translate(accessSql), first, std::numeric_limits<int>::max());
    }, Reading::Forward);
}

bool RowStream::openList(const ListRequest &request)
{
    return openBy([&](records::Engine &e) { return e.listStatement(request); }, Reading::Forward);
}

bool RowStream::openListWindow(const ListRequest &request, int first, int count, int viewRows)
{
    return openBy([&](records::Engine &e) { return e.listWindow(request, first, count, viewRows); }, Reading::Window);
}

bool RowStream::openListFrom(const ListRequest &request, int first)
{
    if (first <= 0)
        return openList(request);
    return openBy([&](records::Engine &e) { return e.listWindow(request, first, std::numeric_limits<int>::max(), -1); },
                  Reading::Forward);
}

void RowStream::close()
{
    // The names and types stay until the next opening; only the statement and the current row go.
    statement_.reset();
    row_.clear();
    hasRow_ = false;
}

int RowStream::count(Connection *connection, const QString &accessSql)
{
    // -1 means the count could not be made, which keeps it apart from 0 for an empty result.
    if (!connection || !connection->isConnected())
        return -1;
    records::Engine *engine = connection->engine();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (") + engine->translate(withoutOwnOrder(accessSql)) +
                        QStringLiteral(") AS counted");
    const auto counted = engine->prepare(sql);
    if (!counted || !counted->step())
        return -1;
    return counted->value(0).toInt();
}

int RowStream::listCount(Connection *connection, const ListRequest &request)
{
    if (!connection || !connection->isConnected())
        return -1;
    const auto counted = connection->engine()->prepare(connection->engine()->listCount(request));
    if (!counted || !counted->step())
        return -1;
    return counted->value(0).toInt();
}

bool RowStream::listWaitsForKeys(Connection *connection, const ListRequest &request)
{
    // Without a live connection the answer is false, and the engine is not asked.
    return connection && connection->isConnected() && connection->engine()->listWaitsForKeys(request);
}

bool RowStream::listWantsCount(Connection *connection, const ListRequest &request)
{
    return connection && connection->isConnected() && connection->engine()->listWantsViewRows(request);
}

bool RowStream::openTranslated(const QString &sql, Reading reading)
{
    statement_.reset();
    names_.clear();
    types_.clear();
    row_.clear();
    hasRow_ = false;
    if (sql.isEmpty())
        return false;
    records::Engine *engine = connection_->engine();
    statement_ = reading == Reading::Forward ? engine->prepareForward(sql) : engine->prepare(sql);
    if (!statement_)
        return false;
    // Names and declared types must be taken before readRow(), which frees the statement when
    // there is no row. The types are settled after it, because they may need the first row's
    // values.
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
    // A result without rows is a success too: its names and types are known, and hasRow_ is false.
    return true;
}

void RowStream::moveNext()
{
    // Past the end this does nothing, so further calls do no harm to the emptied stream.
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
