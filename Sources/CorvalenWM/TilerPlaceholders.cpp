/*
 * Preparing for an opening, expecting a window, stopping that, and scheduling or running
 * placeholder checks all return without effect, so nothing is ever expected here.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::prepareForOpening(const std::optional<std::string>&) {}

void Tiler::expectWindow(const std::string&, bool, std::optional<double>, std::optional<CGPoint>) {}

void Tiler::stopExpecting(const std::optional<std::string>&, std::optional<int32_t>, const std::string&) {}

void Tiler::schedulePlaceholderCheck() {}

void Tiler::checkPlaceholders() {}

}  // namespace corvalen
