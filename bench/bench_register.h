#pragma once
// A large register for the benchmarks, written straight through the engine.
class Connection;

// Adds `documents` documents in every state and `perDocument` hand-overs to each.
bool generate(Connection &db, int documents, int perDocument);

// The same register with 500 sender units besides (what a restore copies).
bool generateWithUnits(Connection &db, int documents, int perDocument);

// The same register on a PostgreSQL server.
bool generateOnServer(Connection &db, int documents, int perDocument);
