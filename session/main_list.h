#pragma once
// Windows that changed data ask the main window to refresh its list (reconnect, then
// reload the view showing) without knowing the main window.
#include <functional>

namespace MainList {

void setRefresher(std::function<void()> refresher);
// Does nothing when no main window is there (a window opened alone in a test).
void refresh();

} // namespace MainList
