#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::dockClicked(CGPoint, double) {}

void Tiler::userDropped(uint32_t, std::optional<CGRect>, CGPoint) {}

bool Tiler::resizesAsArrangement(const Layout&) const { return false; }

void Tiler::swapWindows(uint32_t, uint32_t) {}

void Tiler::welcomeBackDisplays(bool) {}

void Tiler::refreshDisplays() {}

void Tiler::updateShelf() {}

}  // namespace corvalen
