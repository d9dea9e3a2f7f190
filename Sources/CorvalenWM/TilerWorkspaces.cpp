/*
 * Workspace settings, spotlight exit and retiling return without effect, and the focus queries
 * answer off or unknown. revealHiddenWindows brings every parked window back into view.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenWM/AX.h"

namespace corvalen {

void Tiler::setUseAllDisplays(bool) {}

void Tiler::setSpaceCount(int) {}

bool Tiler::focusModeIsOn() const { return false; }

void Tiler::exitSpotlight() {}

std::optional<bool> Tiler::focusedFloats() const { return std::nullopt; }

// Each parked window comes back centred on the display of its layout (else the first),
// with the size it has.
void Tiler::revealHiddenWindows() {
    // With no displays there is nowhere to centre, and front() below needs at least one.
    if (displays.empty()) return;
    for (const auto& [id, managed] : windows) {
        if (!managed->hidden) continue;
        auto where = place(id);
        // A window in no layout leaves where empty, matches no display and falls back to the
        // first.
        auto display = std::find_if(displays.begin(), displays.end(), [&where](const Display& candidate) {
            return where && candidate.uuid == where->display;
        });
        const CGRect& visible = (display != displays.end() ? *display : displays.front()).visible;
        CGSize size = managed->targetOrFrame().size;
        // The window is centred but never starts left of or above the visible area. With visible
        // from (0, 25) sized 1440 by 875 and a window 1600 wide, x is 720 - 800 = -80, raised to
        // 0.
        CGPoint origin{std::max(visible.midX() - size.width / 2, visible.minX()),
                       std::max(visible.midY() - size.height / 2, visible.minY())};
        // Only the position is written; the size stays as the window has it.
        ax::writePosition(managed->handle->element, origin);
        // Cleared so that consider takes the window's read frame again.
        managed->hidden = false;
    }
}

void Tiler::retile() {}

void Tiler::normalize() {}

}  // namespace corvalen
