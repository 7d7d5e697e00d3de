// How long the LIKE matcher takes on the patterns that make a backtracking matcher
// blow up, against a long text that almost matches. Prints one line per pattern and
// text with the best of a few runs in milliseconds.
//
//   build/bench/bench_like [text length]
#include "records/text/text_rules.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 5;

double bestMilliseconds(const std::u32string &pattern, const std::u32string &text, bool *matched)
{
    double best = 1e300;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        *matched = TextRules::likeMatches(pattern, text);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const int length = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const std::u32string as(length, U'a');
    const std::u32string texts[] = {as, as + U"b"};
    const char *names[] = {"a x N", "a x N + b"};
    for (const char *p : {"%a%a%a%a%a%a%b", "%_%_%_%_%_%_%b", "%文件%", "%a%"}) {
        const std::u32string pattern = QString::fromUtf8(p).toStdU32String();
        for (int i = 0; i < 2; ++i) {
            bool matched = false;
            const double ms = bestMilliseconds(pattern, texts[i], &matched);
            std::printf("%-16s %-10s N=%d  %8.3f ms  %s\n", p, names[i], length, ms,
                        matched ? "match" : "no match");
        }
    }
    return 0;
}
