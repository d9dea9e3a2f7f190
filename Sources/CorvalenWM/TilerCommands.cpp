#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::run(const KeyAction&) {}

void Tiler::focusDesktop() { setFocusedID(std::nullopt); }

std::optional<Display> Tiler::focusedDisplay() const { return std::nullopt; }

}  // namespace corvalen
