/*
 * Of the focus and upkeep handlers, only focusChanged acts: it records a known window as focused
 * and as the last focused in the current Workspace. The rest do nothing, answer false or give no
 * window.
 */
#include "CorvalenWM/Tiler.h"

namespace corvalen {

void Tiler::focusChanged(uint32_t id, const std::shared_ptr<AppHandle>&) {
    // A number with no managed window is ignored, so this handler never sets focus to an unknown
    // window.
    if (!window(id)) return;
    setFocusedID(id);
    lastFocused[currentSpace] = id;
}

void Tiler::reclaimFocus() {}

void Tiler::unhide(uint32_t) {}

std::optional<uint32_t> Tiler::windowHere(int32_t) const { return std::nullopt; }

void Tiler::bringToCurrentSpace(uint32_t) {}

void Tiler::endSpotlight(uint32_t) {}

void Tiler::windowChangedOnItsOwn(uint32_t) {}

bool Tiler::movedThereByYou(uint32_t) const { return false; }

void Tiler::leaveAlone(uint32_t) {}

void Tiler::reparkStrays() {}

void Tiler::rescanUntiled(const std::set<uint32_t>&) {}

bool Tiler::recheck(uint32_t) { return false; }

}  // namespace corvalen
