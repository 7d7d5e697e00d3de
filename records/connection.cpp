#include "records/connection.h"

#include "records/pg_engine.h"

Connection::Connection() : engine_(records::makeDefaultEngine()) {}

Connection::~Connection() { close(); }

bool Connection::connect(const QString &path, const QString &password)
{
    if (dynamic_cast<records::PgEngine *>(engine_.get()))
        engine_ = records::makeDefaultEngine();
    return engine_->open(path, password);
}

bool Connection::connectServer(const ServerSettings &server)
{
    auto *pg = dynamic_cast<records::PgEngine *>(engine_.get());
    if (!pg) {
        engine_->close();
        auto made = std::make_unique<records::PgEngine>();
        pg = made.get();
        engine_ = std::move(made);
    }
    return pg->openServer(server);
}

bool Connection::isConnected() const { return engine_->isOpen(); }

bool Connection::execute(const QString &accessSql) { return engine_->run(engine_->translate(accessSql)); }

void Connection::close() { engine_->close(); }

bool Connection::begin() { return engine_->run(QStringLiteral("BEGIN")); }

bool Connection::commit() { return engine_->run(QStringLiteral("COMMIT")); }

bool Connection::rollback() { return engine_->run(QStringLiteral("ROLLBACK")); }

QStringList Connection::tables() { return engine_->tables(); }

bool Connection::damaged() const { return engine_->damaged(); }

bool Connection::checkWholeFile() { return engine_->checkWholeFile(); }

void Connection::setDamageListener(std::function<void()> listener) { records::setDamageListener(std::move(listener)); }

QStringList Connection::columnsOf(const QString &table) { return engine_->columnsOf(table); }
