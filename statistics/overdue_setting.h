#pragma once
// The number of days after which a hand-over not returned is overdue: [overdue] days
// in ini/sys.ini, 3 when the key is missing or holds no usable number.
#include <QString>

class Connection;

namespace OverdueSetting {

int days();
// False when the settings file could not be written.
bool setDays(int days);

// What the main window's status line says: "超期未返回文件：N件（超过D天）".
QString statusText(Connection &db);

} // namespace OverdueSetting
