#pragma once
// The number of days after which a hand-over not returned is overdue: [overdue] days
// in ini/sys.ini, 3 when the key is missing or holds no usable number.
#include <QString>

namespace OverdueSetting {

int days();
// False when the settings file could not be written.
bool setDays(int days);

// What the main window's status line says of `count` hand-overs out longer than
// `days`: "超期未返回文件：N件（超过D天）".
QString statusText(int count, int days);

} // namespace OverdueSetting
