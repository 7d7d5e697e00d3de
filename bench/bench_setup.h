#pragma once
// The register a benchmark runs on: a program folder in a temporary directory with the
// generated register in its file, or (onServer) in a database of a private PostgreSQL
// server started for the run, with a libpq connection of its own to time the server
// alone.
#include "records/connection.h"
#include "tests/support/private_server.h"

#include <QTemporaryDir>

typedef struct pg_conn PGconn;

// What the command line asks for: --documents N and --hand-overs N (hand-overs per
// document), or the older positional form [documents] [hand-overs per document];
// --server for the register on a server. 100,000 documents with 3 hand-overs each
// unless told otherwise. Other options are left to the benchmark (benchOption,
// benchFlag).
struct BenchSize {
    bool onServer = false;
    int documents = 100000;
    int perDocument = 3;
};
BenchSize benchSize(int argc, char **argv);
// The number after option `name` (--runs 3), `fallback` when it is not given.
int benchOption(int argc, char **argv, const char *name, int fallback);
// Whether option `name` (--output) is given.
bool benchFlag(int argc, char **argv, const char *name);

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
