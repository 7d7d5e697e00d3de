#pragma once
// The program's pictures, drawn at run time: nothing is read from files.
#include <QIcon>
#include <QPixmap>

namespace Pictures {

// The login window's colour, RGB(240,201,119): its background and its picture share it.
QColor windowColour();

// The login window's background, 379 × 251, drawn on the window colour RGB(240,201,119).
QPixmap loginBackground();
// The picture beside the version text, 88 × 104.
QPixmap versionPicture();
// The picture of main toolbar entry `index` (0 to 5 and 7 to 10); index 6 is the
// separator and any other index has no picture (a null icon).
QIcon toolbarIcon(int index);
// Edge length of the toolbar pictures.
constexpr int kToolbarIconSize = 32;

} // namespace Pictures
