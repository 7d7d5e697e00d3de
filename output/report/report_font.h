#pragma once
// Whether the font a report asks for is on this machine.
#include <QString>

namespace Report {

// True when the font system, asked for `family`, picks a font that carries that name.
// A font is known by one name per language (文泉驿微米黑 and WenQuanYi Micro Hei are one
// font), and Qt lists it by the desktop language's name only, so the list of family
// names cannot tell; what the font system resolves can.
bool fontInstalled(const QString &family);

} // namespace Report
