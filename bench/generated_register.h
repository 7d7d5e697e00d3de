#pragma once
// The large register the benchmarks run on, written straight through the engine in
// one transaction: `documents` documents in all five states, `perDocument`
// hand-overs each.
class Connection;

namespace GeneratedRegister {
bool generate(Connection &db, int documents, int perDocument);
}
