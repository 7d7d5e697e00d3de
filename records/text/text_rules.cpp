#include "records/text/text_rules.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <vector>

namespace TextRules {

namespace {

// Index of the "]" that closes a set opened at p, or npos when there is none.
size_t setEnd(std::u32string_view pat, size_t p)
{
    // The first character after "[" (or after "[!") belongs to the set even if it is "]".
    size_t q = p + 1;
    if (q < pat.size() && pat[q] == U'!')
        ++q;
    if (q < pat.size())
        ++q;
    while (q < pat.size() && pat[q] != U']')
        ++q;
    return q < pat.size() ? q : std::u32string_view::npos;
}

bool inSet(std::u32string_view set, char32_t c)
{
    bool negate = false;
    if (set.size() > 1 && set[0] == U'!') {
        negate = true;
        set.remove_prefix(1);
    }
    bool found = false;
    for (size_t i = 0; i < set.size() && !found; ++i) {
        if (i + 2 < set.size() && set[i + 1] == U'-') {
            found = set[i] <= c && c <= set[i + 2];
            i += 2;
        } else {
            found = set[i] == c;
        }
    }
    return found != negate;
}

// One step of a pattern: a run of "%", one character of any kind, one of a set, or
// one exact character.
struct Step {
    enum Kind { AnyRun, AnyOne, OneOf, Exact } kind;
    char32_t c = 0;
    std::u32string_view set;
};

// Reads the pattern once into its steps; a run of "%" is one step.
std::vector<Step> stepsOf(std::u32string_view pat)
{
    std::vector<Step> steps;
    for (size_t p = 0; p < pat.size();) {
        const char32_t pc = pat[p];
        if (pc == U'%') {
            if (steps.empty() || steps.back().kind != Step::AnyRun)
                steps.push_back({Step::AnyRun, 0, {}});
            ++p;
        } else if (pc == U'_') {
            steps.push_back({Step::AnyOne, 0, {}});
            ++p;
        } else if (pc == U'[' && setEnd(pat, p) != std::u32string_view::npos) {
            const size_t end = setEnd(pat, p);
            steps.push_back({Step::OneOf, 0, pat.substr(p + 1, end - p - 1)});
            p = end + 1;
        } else { // an unclosed "[" is itself
            steps.push_back({Step::Exact, pc, {}});
            ++p;
        }
    }
    return steps;
}

bool stepTakes(const Step &s, char32_t c)
{
    switch (s.kind) {
    case Step::AnyOne:
        return true;
    case Step::OneOf:
        return inSet(s.set, c);
    case Step::Exact:
        return s.c == c;
    case Step::AnyRun:
        break;
    }
    return false;
}

// Every step other than "%" takes exactly one character, so when a later step fails
// only the latest "%" needs to take one more character: the earlier ones could not
// help where it cannot. The work is at most text length x pattern length.
bool matchSteps(const std::vector<Step> &steps, std::u32string_view txt)
{
    const size_t none = static_cast<size_t>(-1);
    size_t s = 0, t = 0;
    size_t resumeStep = none, resumeText = 0; // just after the latest "%", and where its run ends
    while (t < txt.size()) {
        if (s < steps.size() && steps[s].kind == Step::AnyRun) {
            resumeStep = ++s;
            resumeText = t;
        } else if (s < steps.size() && stepTakes(steps[s], txt[t])) {
            ++s;
            ++t;
        } else if (resumeStep != none) {
            s = resumeStep;
            t = ++resumeText;
        } else {
            return false;
        }
    }
    while (s < steps.size() && steps[s].kind == Step::AnyRun)
        ++s;
    return s == steps.size();
}

// Code page 936 form of every character of the basic plane: one byte (below 0x80)
// or two bytes (lead * 256 + trail); 0 when the code page lacks the character.
const std::array<uint16_t, 0x10000> &cp936Table()
{
    static const std::unique_ptr<std::array<uint16_t, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<uint16_t, 0x10000>>();
        t->fill(0);
        iconv_t cd = iconv_open("CP936", "UTF-32LE");
        for (uint32_t cp = 1; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            if (cp < 0x80) {
                (*t)[cp] = static_cast<uint16_t>(cp);
                continue;
            }
            if (cd == reinterpret_cast<iconv_t>(-1))
                continue;
            char in[4];
            std::memcpy(in, &cp, 4);
            char out[8];
            char *ip = in;
            char *op = out;
            size_t il = 4, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) {
                const size_t len = sizeof out - ol;
                if (len == 1)
                    (*t)[cp] = static_cast<uint8_t>(out[0]);
                else if (len == 2)
                    (*t)[cp] = static_cast<uint16_t>(static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]));
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
        return t;
    }();
    return *table;
}

// Decodes one UTF-8 character at s[i], advancing i; malformed bytes read as themselves.
char32_t nextChar(std::string_view s, size_t &i)
{
    const auto b0 = static_cast<uint8_t>(s[i]);
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (extra != 0 && i + extra >= s.size())
        extra = 0;
    char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        c = c << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    i += 1 + extra;
    return c;
}

uint32_t orderKey(char32_t c)
{
    if (c < 0x10000) {
        const uint16_t v = cp936Table()[c];
        if (v != 0 || c == 0)
            return v;
    }
    return 0x10000u + c; // after every character the code page has
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A character written as an escape the expression cannot read as anything else.
std::string codePoint(char32_t c)
{
    char buf[16];
    if (c < 0x10000)
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
    else
        std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(c));
    return buf;
}

// One set of the pattern as a bracket expression, read as inSet() reads it. A range
// written backwards holds nothing, as in inSet().
std::string setAsRegex(std::u32string_view set)
{
    bool negate = false;
    if (set.size() > 1 && set[0] == U'!') {
        negate = true;
        set.remove_prefix(1);
    }
    std::string items;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i + 2 < set.size() && set[i + 1] == U'-') {
            if (set[i] <= set[i + 2])
                items += codePoint(set[i]) + "-" + codePoint(set[i + 2]);
            i += 2;
        } else {
            items += codePoint(set[i]);
        }
    }
    if (items.empty()) // no member: a negated set takes any character, a plain one none
        return negate ? "." : "[^\\u0001-\\U0010FFFF]";
    return (negate ? "[^" : "[") + items + "]";
}

} // namespace

std::string likeAsRegex(std::u32string_view pattern)
{
    std::string out = "^";
    for (const Step &s : stepsOf(pattern)) {
        switch (s.kind) {
        case Step::AnyRun:
            out += ".*";
            break;
        case Step::AnyOne:
            out += ".";
            break;
        case Step::OneOf:
            out += setAsRegex(s.set);
            break;
        case Step::Exact:
            if (s.c < 0x20 || s.c == 0x7F)
                out += codePoint(s.c);
            else if (s.c < 0x80 && !std::isalnum(static_cast<int>(s.c)))
                (out += '\\') += static_cast<char>(s.c);
            else
                appendUtf8(out, s.c);
            break;
        }
    }
    return out + "$";
}

bool likeMatches(std::u32string_view pattern, std::u32string_view text)
{
    return matchSteps(stepsOf(pattern), text);
}

std::vector<std::u32string> literalRuns(std::u32string_view pattern)
{
    std::vector<std::u32string> runs(1);
    for (const Step &s : stepsOf(pattern)) {
        if (s.kind == Step::Exact)
            runs.back() += s.c;
        else if (s.kind == Step::OneOf && s.set.size() == 1)
            runs.back() += s.set[0];
        else if (!runs.back().empty())
            runs.emplace_back();
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

std::u32string decodeUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(nextChar(s, i));
    return out;
}

int compareCp936(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<uint8_t>(a[i]);
        const auto cb = static_cast<uint8_t>(b[j]);
        if (ca < 0x80 && cb < 0x80) { // the common ASCII case without a look-up
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++i, ++j;
            continue;
        }
        const uint32_t ka = orderKey(nextChar(a, i));
        const uint32_t kb = orderKey(nextChar(b, j));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

// One character's order key as bytes whose first byte tells their number, so that
// byte order is the keys' order: ASCII its own byte, 0x80 three, 0x81-0xFE two (the
// code page's own two bytes), 0xFF four.
void appendKeyBytes(std::string &out, uint32_t key)
{
    const auto byte = [&out](uint32_t b) { out += static_cast<char>(b & 0xFF); };
    const uint32_t high = key >> 8;
    if (key < 0x80) {
        byte(key);
    } else if (key <= 0xFFFF && high < 0x81) {
        byte(0x80), byte(high), byte(key);
    } else if (key <= 0xFFFF && high < 0xFF) {
        byte(high), byte(key);
    } else {
        byte(0xFF), byte(key >> 16), byte(high), byte(key);
    }
}

} // namespace

std::string cp936OrderKey(std::string_view utf8)
{
    std::string key;
    key.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        appendKeyBytes(key, orderKey(nextChar(utf8, i)));
    return key;
}

} // namespace TextRules
