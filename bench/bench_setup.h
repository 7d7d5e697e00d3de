#pragma once
// The register a benchmark runs on: a program folder in a temporary directory with the
// generated register in its file, or (onServer) in a database of a private PostgreSQL
// server started for the run, with a libpq connection of its own to time the server
// alone.
#include "bench/bench_args.h"
#include "records/connection.h"
#include "tests/support/private_server.h"

#include <QTemporaryDir>

typedef struct pg_conn PGconn;

class BenchRegister {
public:
    BenchRegister() = default;
    ~BenchRegister();
    BenchRegister(const BenchRegister &) = delete;
    BenchRegister &operator=(const BenchRegister &) = delete;

    // Lays out the folder and generates the register; false (with the reason on
    // standard error) when that failed.
    bool make(bool onServer, int documents, int perDocument);

    Connection db;           // the program's own connection to the register
    PGconn *alone = nullptr; // the server alone; null for the file

private:
    QTemporaryDir dir_;
    PrivateServer server_;
};
