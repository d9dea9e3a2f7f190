#include "CorvalenWM/Tiler.h"

namespace corvalen {

std::string Tiler::appName(const std::string& bundleID) { return bundleID; }

std::vector<std::shared_ptr<ManagedWindow>> Tiler::reachableWindows(int32_t) const { return {}; }

bool Tiler::goToWindow(uint32_t) { return false; }

void Tiler::openNewWindow(int32_t, std::function<void(bool)>) {}

}  // namespace corvalen
