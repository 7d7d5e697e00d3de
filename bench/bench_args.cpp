/*
 * Answers each question about the command line by scanning argv from the start, so no parsed state
 * is kept between calls. benchSize collects the bare words first and then lets the named options
 * override them; benchSizeOnFile builds on it and adds only the notice.
 */
#include "bench/bench_args.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The options that take a number after them; any other word after "--" stands alone.
bool takesNumber(const QByteArray &option)
{
    return option == "--documents" || option == "--hand-overs" || option == "--runs";
}

} // namespace

BenchSize benchSize(int argc, char **argv)
{
    BenchSize size;
    size.onServer = benchFlag(argc, argv, "--server");
    std::vector<int> positional;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // Steps over the number as well, so it is not taken for a positional one: in "--runs 3
        // 500" the 3 is skipped and 500 becomes the document count.
        if (takesNumber(arg))
            ++i;
        else if (!arg.startsWith("--"))
            positional.push_back(std::atoi(argv[i]));
    }
    if (!positional.empty())
        size.documents = positional[0];
    if (positional.size() > 1)
        size.perDocument = positional[1];
    size.documents = benchOption(argc, argv, "--documents", size.documents);
    size.perDocument = benchOption(argc, argv, "--hand-overs", size.perDocument);
    return size;
}

int benchOption(int argc, char **argv, const char *name, int fallback)
{
    // Stops one word early so argv[i + 1] exists; a name given last yields the fallback.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

bool benchFlag(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == name)
            return true;
    return false;
}

BenchSize benchSizeOnFile(int argc, char **argv)
{
    const BenchSize size = benchSize(argc, argv);
    if (size.onServer)
        std::fprintf(stderr, "this benchmark runs on the file only; --server is left aside\n");
    return size;
}
