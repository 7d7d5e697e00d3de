/*
 * Lets fontconfig choose a font for the family and then compares the names of the chosen font with
 * the one asked for.
 */
#include "output/report/report_font.h"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace Report {

namespace {

struct PatternFree {
    // unique_ptr does not call this for null, so a match without a result needs no special case.
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

} // namespace

bool fontInstalled(const QString &family)
{
    if (family.isEmpty() || !FcInit())
        return false;
    const QByteArray name = family.toUtf8();
    Pattern wanted(FcPatternCreate());
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    // Both substitutions must come before FcFontMatch(), which expects a completed pattern. It
    // usually returns some substitute for an absent family, so a result alone proves nothing.
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern picked(FcFontMatch(nullptr, wanted.get(), &result));
    if (!picked)
        return false;
    // Every family name the picked font carries, in every language it names itself in.
    FcChar8 *carried = nullptr;
    for (int i = 0; FcPatternGetString(picked.get(), FC_FAMILY, i, &carried) == FcResultMatch; ++i)
        if (QString::fromUtf8(reinterpret_cast<const char *>(carried)).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Report
