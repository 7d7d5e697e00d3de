#include "records/connection.h"

#include "records/server/pg_engine.h"

Connection::Connection() : engine_(records::makeDefaultEngine()) {}

Connection::~Connection() { close(); }

bool Connection::connect(const QString &path, const QString &password)
{
    if (dynamic_cast<records::PgEngine *>(engine_.get()))
        engine_ = records::makeDefaultEngine();
    return engine_->open(path, password);
}

bool Connection::connectServer(const ServerSettings &server) { return openServer(server, false); }

bool Connection::connectRegister(const ServerSettings &server) { return openServer(server, true); }

bool Connection::openServer(const ServerSettings &server, bool requireRegister)
{
    auto *pg = dynamic_cast<records::PgEngine *>(engine_.get());
    if (!pg) {
        engine_->close();
        auto made = std::make_unique<records::PgEngine>();
        pg = made.get();
        engine_ = std::move(made);
    }
    return pg->openServer(server, requireRegister);
}

bool Connection::isConnected() const { return engine_->isOpen(); }

bool Connection::execute(const QString &accessSql) { return engine_->run(engine_->translate(accessSql)); }

void Connection::close() { engine_->close(); }

bool Connection::begin() { return engine_->run(QStringLiteral("BEGIN")); }

bool Connection::beginLocked(const QString &key) { return engine_->beginLocked(key); }

QString Connection::failureReason() const
{
    return dynamic_cast<records::PgEngine *>(engine_.get()) ? engine_->lastError() : QString();
}

bool Connection::commit() { return engine_->run(QStringLiteral("COMMIT")); }

bool Connection::rollback() { return engine_->run(QStringLiteral("ROLLBACK")); }

QStringList Connection::tables() { return engine_->tables(); }

bool Connection::damaged() const { return engine_->damaged(); }

bool Connection::checkWholeFile() { return engine_->checkWholeFile(); }

void Connection::setDamageListener(std::function<void()> listener) { records::setDamageListener(std::move(listener)); }

void Connection::setConnectionLostListener(std::function<void()> listener)
{
    records::setConnectionLostListener(std::move(listener));
}

QStringList Connection::columnsOf(const QString &table) { return engine_->columnsOf(table); }
