#include "CorvalenWM/Tiler.h"

#include "CorvalenWM/Dock.h"

namespace corvalen {

// Only the hit test for now, off the main thread: the Dock may be slow to answer.
void Tiler::dockClicked(CGPoint point, double) {
    DispatchQueue::global(DispatchQoS::userInteractive).async([point] { Dock::app(point); });
}

void Tiler::userDropped(uint32_t, std::optional<CGRect>, CGPoint) {}

bool Tiler::resizesAsArrangement(const Layout&) const { return false; }

void Tiler::swapWindows(uint32_t, uint32_t) {}

void Tiler::welcomeBackDisplays(bool) {}

// After the screens or the Dock's settings changed: displays that came back take
// their windows again, displays that went give theirs to the main display.
void Tiler::refreshDisplays() {
    if (!enabled) return;
    displays = Display::current();
    welcomeBackDisplays(true);
    mergeInactiveDisplays();
    relayout(false);
    persist();
}

void Tiler::updateShelf() {}

}  // namespace corvalen
