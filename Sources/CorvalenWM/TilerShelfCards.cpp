#include "CorvalenWM/Tiler.h"

namespace corvalen {

std::optional<Shelf::Card> Tiler::shelfCard(uint32_t) const { return std::nullopt; }

void Tiler::dockItemClicked(const std::string&, CGPoint, double) {}

}  // namespace corvalen
