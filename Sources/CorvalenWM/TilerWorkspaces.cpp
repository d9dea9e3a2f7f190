#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::setUseAllDisplays(bool) {}

void Tiler::setSpaceCount(int) {}

bool Tiler::focusModeIsOn() const { return false; }

void Tiler::exitSpotlight() {}

std::optional<bool> Tiler::focusedFloats() const { return std::nullopt; }

void Tiler::revealHiddenWindows() {}

void Tiler::retile() {}

void Tiler::normalize() {}

}  // namespace corvalen
