/*
 * Keeps one callback in a function-local static; setting another replaces it, and refresh() runs
 * it if present.
 */
#include "session/main_list.h"

namespace MainList {

namespace {
std::function<void()> &refresher()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void setRefresher(std::function<void()> r) { refresher() = std::move(r); }

void refresh()
{
    if (refresher())
        refresher()();
}

} // namespace MainList
