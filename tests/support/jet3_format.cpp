#include "tests/support/jet3_format.h"

#include <cerrno>
#include <iconv.h>

namespace JetWriter::Jet3 {

namespace {

// One conversion through iconv; nothing when a character does not convert.
std::optional<QByteArray> convert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray out(in.size() * 2 + 4, '\0');
    char *src = const_cast<char *>(in.constData());
    char *dst = out.data();
    size_t srcLeft = size_t(in.size()), dstLeft = size_t(out.size());
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

} // namespace

// The bytes are read back to the same text before they are used: a character that
// iconv would bend to a look-alike is refused rather than written wrong.
std::optional<QByteArray> codePage936(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<QByteArray> bytes = convert("CP936", "UTF-8", utf8);
    if (!bytes || convert("UTF-8", "CP936", *bytes) != utf8)
        return std::nullopt;
    return bytes;
}

// Offsets are one byte each: the jump table names, for each further 256 bytes the
// data reaches, the first offset (counted over the variable columns and the end of
// the data) that lies there. Readers count the jump entries from the row's whole
// length, so a row whose tail alone crosses into another 256 bytes carries one dummy
// entry (0xff) as well, before the real ones.
QByteArray finishRow(const QByteArray &data, const QList<int> &starts, const QByteArray &nullMask)
{
    const int varCount = int(starts.size());
    const int end = int(data.size());
    QList<int> offsets = starts;
    offsets << end;
    QByteArray jumps;
    for (int block = 1; block <= end / 256; ++block) {
        int i = 0;
        while (offsets[i] < block * 256)
            ++i;
        jumps += char(i);
    }
    int length = end + 1 + varCount + int(jumps.size()) + 1 + int(nullMask.size());
    const bool dummy = (length - 1) / 256 > jumps.size();
    if (dummy)
        ++length;
    if (varCount > 255 || (length - 1) / 256 != jumps.size() + (dummy ? 1 : 0))
        return {};
    QByteArray row = data;
    for (int i = varCount; i >= 0; --i)
        row += char(offsets[i] & 0xff);
    if (dummy)
        row += char(0xff);
    for (qsizetype j = jumps.size() - 1; j >= 0; --j)
        row += jumps[j];
    row += char(varCount);
    return row + nullMask;
}

} // namespace JetWriter::Jet3
