/*
 * returnToSpot answers false, restartSpot gives no spot, and reopened changes nothing, for any
 * window.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

bool Tiler::returnToSpot(ManagedWindow&) { return false; }

std::optional<QuitMemory::Spot> Tiler::restartSpot(ManagedWindow&, bool) { return std::nullopt; }

void Tiler::reopened(ManagedWindow&, const std::string&, int, const Display&) {}

}  // namespace corvalen
