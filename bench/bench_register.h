#pragma once
// A large register for the benchmarks, written straight through the engine.
class Connection;
class QString;

// Adds `documents` documents in every state and `perDocument` hand-overs to each.
bool generate(Connection &db, int documents, int perDocument);

// The same register with 500 sender units besides (what a restore copies).
bool generateWithUnits(Connection &db, int documents, int perDocument);

// The same register on a PostgreSQL server.
bool generateOnServer(Connection &db, int documents, int perDocument);

// A restore's two files, laid out as shipped and encrypted with `password`: `source`
// holding the register with units, `target` empty. False when either could not be made.
bool makeRestoreFiles(const QString &source, const QString &target, const QString &password, int documents,
                      int perDocument);
