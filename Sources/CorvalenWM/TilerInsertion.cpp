/*
 * insert and giveUp do nothing, takePlaceholder answers false, and arrivalDisplay gives no display
 * for any frame.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::insert(ManagedWindow&) {}

bool Tiler::takePlaceholder(ManagedWindow&) { return false; }

void Tiler::giveUp(const std::vector<std::shared_ptr<Expected>>&, const std::string&) {}

std::optional<Display> Tiler::arrivalDisplay(CGRect) const { return std::nullopt; }

}  // namespace corvalen
