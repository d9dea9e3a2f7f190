/*
 * Key actions do nothing; focusDesktop clears the focused window, and focusedDisplay finds the
 * display under the focused window.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::run(const KeyAction&) {}

void Tiler::focusDesktop() { setFocusedID(std::nullopt); }

// Uses the centre of targetOrFrame and checks every display, not only active ones. No focus, an
// unknown window or a centre outside every display gives none.
std::optional<Display> Tiler::focusedDisplay() const {
    auto id = focusedID();
    auto managed = id ? window(*id) : nullptr;
    if (!managed) return std::nullopt;
    CGRect rect = managed->targetOrFrame();
    CGPoint centre{rect.midX(), rect.midY()};
    for (const Display& display : displays)
        if (display.frame.contains(centre)) return display;
    return std::nullopt;
}

}  // namespace corvalen
