/*
 * Keeps, per window, where a tiled window sat when it left the tiling. left records a spot, take
 * hands it back and removes it, and forget drops it. CoverWatch separately times how long a batch
 * of vanished tiles counts as only covered.
 */
#include "CorvalenCore/Away.h"

namespace corvalen {

std::optional<AwayMemory::Spot> AwayMemory::operator[](uint32_t window) const {
    auto found = spots.find(window);
    if (found == spots.end()) return std::nullopt;
    return found->second;
}

void AwayMemory::left(uint32_t window, int space, const std::string& display, const Layout& layout, Why why,
                      double at) {
    if (spots.contains(window) || !layout.contains(window)) return;
    const Spot* mate = groupMate(window, space, display, at);
    // The mate's snapshot still holds the windows that left before this one,
    // so the whole group can return to the arrangement as it was.
    const Layout& snapshot = mate ? mate->layout : layout;
    spots.emplace(window, Spot{.space = space,
                               .display = display,
                               .layout = snapshot,
                               .focus = snapshot.spotlight == window,
                               .why = why,
                               .at = at});
}

const AwayMemory::Spot* AwayMemory::groupMate(uint32_t window, int space, const std::string& display,
                                              double at) const {
    const Spot* earliest = nullptr;
    for (const auto& [_, spot] : spots) {
        bool together = spot.space == space && spot.display == display && at - spot.at < togetherSeconds &&
                        spot.layout.contains(window);
        if (together && (!earliest || spot.at < earliest->at)) earliest = &spot;
    }
    return earliest;
}

void AwayMemory::wentFullScreen(uint32_t window) {
    auto found = spots.find(window);
    if (found != spots.end()) found->second.why = Why::fullScreen;
}

std::optional<AwayMemory::Spot> AwayMemory::take(uint32_t window) {
    auto node = spots.extract(window);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

void AwayMemory::forget(uint32_t window) { spots.erase(window); }

void AwayMemory::forgetAll() { spots.clear(); }

std::optional<int> AwayMemory::destination(const Spot& spot, int currentSpace) {
    if (spot.why == Why::fullScreen && spot.space != currentSpace) return std::nullopt;
    return spot.space;
}

// Fewer than two gone resets the timer. A covering that starts at 100 counts until just before
// 120. After that every batch counts as gone until a call with fewer than two restarts the timer.
bool CoverWatch::covered(int gone, double at) {
    if (gone < 2) {
        since.reset();
        return false;
    }
    if (!since) since = at;
    return at - *since < hold;
}

}  // namespace corvalen
