#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// Focus changes this soon after a switch are the switch's own echoes.
constexpr double switchQuiet = 0.6;

}  // namespace

// `focusing`: the window the caller focuses itself once the Workspace shows. Without
// one the press may first take back what the tiler did on its own, and the user lands
// on the Workspace's rightmost window.
void Tiler::switchSpace(int to, std::optional<uint32_t> focusing) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled || to < 0 || to >= spaceCount) return;
    if (!focusing && undoAutomatic(to)) return;
    const std::optional<Display> badgeDisplay = focusedDisplay();
    if (to != currentSpace) {
        if (auto id = focusedID()) {
            auto where = place(*id);
            if (where && where->space == currentSpace) lastFocused[currentSpace] = *id;
        }
        quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + switchQuiet);
        currentSpace = to;
        relayout(false);
        persist();
        if (!focusing) {
            if (auto pick = rightmostShown()) {
                activate(*pick);
                showRing(*pick);
            } else {
                focusDesktop();
            }
        }
    }
    badge.show(to, spaceCount, std::nullopt, badgeDisplay);
}

std::optional<uint32_t> Tiler::rightmostShown() const {
    WindowFrames frames = visibleFrames();
    auto pick = std::max_element(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
        if (a.second.maxX() != b.second.maxX()) return a.second.maxX() < b.second.maxX();
        return a.second.minY() > b.second.minY();
    });
    return pick == frames.end() ? std::nullopt : std::optional(pick->first);
}

}  // namespace corvalen
