#include "records/connection.h"

Connection::Connection() : engine_(records::makeDefaultEngine()) {}

Connection::~Connection() { close(); }

bool Connection::connect(const QString &path, const QString &password) { return engine_->open(path, password); }

bool Connection::isConnected() const { return engine_->isOpen(); }

bool Connection::execute(const QString &accessSql) { return engine_->run(engine_->translate(accessSql)); }

void Connection::close() { engine_->close(); }

bool Connection::begin() { return engine_->run(QStringLiteral("BEGIN")); }

bool Connection::commit() { return engine_->run(QStringLiteral("COMMIT")); }

bool Connection::rollback() { return engine_->run(QStringLiteral("ROLLBACK")); }

QStringList Connection::tables() { return engine_->tables(); }

QString Connection::lastError() const { return engine_->lastError(); }

QStringList Connection::columnsOf(const QString &table) { return engine_->columnsOf(table); }
