#pragma once
// The command line of the benchmarks.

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
// benchSize for a benchmark that runs on the file only: --server is left aside, with a
// word on standard error.
BenchSize benchSizeOnFile(int argc, char **argv);
