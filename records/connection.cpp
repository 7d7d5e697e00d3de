/*
 * Passes database work to the engine in engine_, which connecting replaces with one for a file or
 * a server. The two listeners go to the records namespace instead and belong to no single
 * connection.
 */
#include "records/connection.h"

// The methods call engine_ without a null check, so it must hold an engine from the start.
Connection::Connection() : engine_(records::nothingOpen()) {}

Connection::~Connection() { close(); }

bool Connection::connect(const QString &path, const QString &password)
{
    // Closed before the new attempt, so a failed one leaves the earlier connection gone.
    engine_->close();
    engine_ = records::openFile(path, password);
    return engine_->isOpen();
}

bool Connection::connectServer(const ServerSettings &server) { return openServer(server, false); }

bool Connection::connectRegister(const ServerSettings &server) { return openServer(server, true); }

bool Connection::openServer(const ServerSettings &server, bool requireRegister)
{
    engine_->close();
    // Kept even when it did not open, so failureReason() then asks the engine of this attempt.
    engine_ = records::connectServer(server, requireRegister);
    return engine_->isOpen();
}

bool Connection::isConnected() const { return engine_->isOpen(); }

// The engine that runs the statement also translates it from the Access dialect.
bool Connection::execute(const QString &accessSql) { return engine_->run(engine_->translate(accessSql)); }

void Connection::close() { engine_->close(); }

bool Connection::begin() { return engine_->begin(); }

bool Connection::beginLocked(const QString &key) { return engine_->beginLocked(key); }

QString Connection::failureReason() const { return engine_->failureReason(); }

bool Connection::commit() { return engine_->commit(); }

bool Connection::rollback() { return engine_->rollback(); }

QStringList Connection::tables() { return engine_->tables(); }

bool Connection::damaged() const { return engine_->damaged(); }

bool Connection::checkWholeFile() { return engine_->checkWholeFile(); }

void Connection::setDamageListener(std::function<void()> listener) { records::setDamageListener(std::move(listener)); }

void Connection::setConnectionLostListener(std::function<void()> listener)
{
    records::setConnectionLostListener(std::move(listener));
}

QStringList Connection::columnsOf(const QString &table) { return engine_->columnsOf(table); }
