/*
 * Builds pointer hit-testing snapshots from the current Space's layouts on active displays, and
 * carries out a split drag across its three events. A began event stores the window, handle,
 * Space, display and a copy of its layout in arrangementDragState. Each moved event recomputes
 * frames from that stored copy and moves the windows live. The ended event decides whether to
 * store the dragged layout, then relays out. Moved and ended events do nothing unless a began
 * event set the state first.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenCore/Placeholder.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

// The hotkey thread hit-tests the pointer against these snapshots, which the
// application delegate copies over after every relayout; it never reads the tiler.

std::vector<CenteredWindow> Tiler::centeredWindows() const {
    std::vector<CenteredWindow> centred;
    if (!enabled) return centred;
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        if (!layout) continue;
        // The spotlit window wins; without one, a layout holding exactly one window counts that
        // window as centred, and placeholder ids are left out.
        std::optional<uint32_t> candidate = layout->spotlight;
        if (!candidate && layout->windowCount() == 1) candidate = layout->windows().front();
        if (!candidate || Placeholder::isPlaceholder(*candidate)) continue;
        auto managed = window(*candidate);
        if (!managed || managed->hidden) continue;
        centred.push_back({*candidate, managed->targetOrFrame()});
    }
    return centred;
}

std::vector<ArrangedWindow> Tiler::arrangedWindows() const {
    using Side = Layout::Handle::Side;
    std::vector<ArrangedWindow> arranged;
    if (!enabled) return arranged;
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        if (!layout || !resizesAsArrangement(*layout)) continue;
        for (uint32_t id : layout->windows()) {
            auto managed = window(id);
            if (managed->hidden) continue;
            // The outer flags say whether each edge of the window lies on the arrangement's outer
            // border, low for left or top and high for right or bottom.
            arranged.push_back({.id = id,
                                .frame = managed->targetOrFrame(),
                                .outerLeft = layout->isOuterHorizontal(id, Side::low),
                                .outerRight = layout->isOuterHorizontal(id, Side::high),
                                .outerTop = layout->isOuterVertical(id, Side::low),
                                .outerBottom = layout->isOuterVertical(id, Side::high)});
        }
    }
    return arranged;
}

void Tiler::arrangementDrag(const ArrangementDragEvent& event) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    switch (event.kind()) {
        case ArrangementDragEvent::Kind::began: {
            // Cleared first, so a began that returns early leaves no earlier drag behind for moved
            // events to act on.
            arrangementDragState.reset();
            uint32_t id = event.window();
            auto where = enabled ? place(id) : std::nullopt;
            // Only a window placed in the current Space qualifies; a window in another Space
            // yields no layout and no drag.
            const Layout* layout =
                where && where->space == currentSpace ? layoutAt(currentSpace, where->display) : nullptr;
            if (!layout || !resizesAsArrangement(*layout)) return;
            std::vector<Display> active = activeDisplays();
            auto display = std::find_if(active.begin(), active.end(),
                                        [&where](const Display& d) { return d.uuid == where->display; });
            if (display == active.end()) return;
            arrangementDragState = SplitDrag{id, event.handle(), currentSpace, *display, *layout};
            activate(id);
            return;
        }
        case ArrangementDragEvent::Kind::moved: {
            if (!arrangementDragState) return;
            const SplitDrag& drag = *arrangementDragState;
            CGRect visible = drag.display.visible;
            // Frames are always derived from the layout captured at began, not from the last move,
            // so each frame depends only on where the pointer is now.
            auto dragged = drag.start.dragged(drag.id, drag.handle, event.point(), visible, gap, limits);
            if (!dragged) return;
            for (const auto& [id, frame] : dragged->frames(visible, gap, limits)) moveLive(id, frame);
            return;
        }
        case ArrangementDragEvent::Kind::ended: endArrangementDrag(event.point()); return;
    }
}

void Tiler::endArrangementDrag(CGPoint point) {
    if (!arrangementDragState) return;
    // The state is taken out and cleared before relayout, so heldByUser no longer counts this drag
    // while the windows are placed.
    SplitDrag drag = std::move(*arrangementDragState);
    arrangementDragState.reset();
    std::vector<uint32_t> started = drag.start.windows();
    // A frame still waiting for its live write would land after the relayout's move and
    // pull the window off its tile; a write already under way runs before that move.
    for (uint32_t id : started) liveTargets.erase(id);

    CGRect visible = drag.display.visible;
    auto dragged = drag.start.dragged(drag.id, drag.handle, point, visible, gap, limits);
    const Layout* now = layoutAt(drag.space, drag.display.uuid);
    auto sorted = [](std::vector<uint32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The layout is stored only if its window set is unchanged since began, compared after sorting
    // so order is ignored; a window closed mid-drag makes the sets differ and drops the drag.
    bool commit = dragged && now && sorted(now->windows()) == sorted(started);
    if (commit) storeLayout(drag.space, drag.display.uuid, *dragged);
    // The live moves left the windows off the tiles their targets name, which relayout
    // would skip: every window is sent again, to its new tile or back to its old one.
    for (uint32_t id : commit ? dragged->windows() : started)
        if (auto managed = window(id); managed && !managed->hidden) managed->target.reset();
    relayout(true);
    // Saved only when the dragged layout was stored.
    if (commit) persist();
}

}  // namespace corvalen
