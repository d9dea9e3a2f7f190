#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"

namespace corvalen {

namespace {

constexpr double ghostRescanDelay = 0.03;

}  // namespace

// A ghost is a window the current Workspace shows that the window server no longer
// lists on screen, with nothing to explain it: not parked, not still moving, not on a
// Space that is not shown. The cheap tests come first, since this runs every 2 s.
void Tiler::checkForGhosts() {
    if (!enabled) return;
    // Queues let go by work that outlived its window's record, even while the screen
    // counts as covered.
    WindowHandle::sweepQueuesWhenDue();
    // One reading of the window list serves the check and both repairs after it.
    const OnScreenList listed;
    const WindowNumbers onScreen = listed.ids();
    // Which windows are shown is all the check asks of the layouts, not where they are.
    const std::vector<uint32_t> visible = visibleIDs();
    if (screenCovered(onScreen, std::nullopt, visible)) return;
    const double now = CACurrentMediaTime();
    std::map<int32_t, std::shared_ptr<AppHandle>> toScan;
    std::optional<std::set<int64_t>> shown;
    for (uint32_t id : visible) {
        if (onScreen.contains(id)) continue;
        auto managed = window(id);
        if (!managed || managed->hidden || isSettling(id, now)) continue;
        if (!shown) shown = shownSpaces();
        std::vector<int64_t> spacesOf = windowSpaces(id);
        bool ghost =
            spacesOf.empty() || std::any_of(spacesOf.begin(), spacesOf.end(),
                                            [&shown](int64_t space) { return shown->contains(space); });
        if (ghost) toScan.emplace(managed->app()->pid, managed->app());
    }
    for (const auto& [pid, app] : toScan) scheduleScan(app, {ghostRescanDelay});
    reparkStrays(listed);
    rescanUntiled(onScreen);
    readUnlistedWindows(listed);
}

// The layouts of displays no longer in use go into the main display's, one window after
// another beside the last one put there; `departed` keeps each for the display's return.
void Tiler::mergeInactiveDisplays() {
    auto main =
        std::find_if(displays.begin(), displays.end(), [](const Display& display) { return display.isMain; });
    if (main == displays.end()) return;
    std::set<std::string> active;
    for (const Display& display : activeDisplays()) active.insert(display.uuid);
    const int maxColumns = columnLimit(*main);
    for (size_t space = 0; space < spaces.size(); ++space) {
        const std::map<std::string, Layout> layouts = spaces[space];
        for (const auto& [uuid, layout] : layouts) {
            if (active.contains(uuid)) continue;
            std::vector<std::optional<Layout>>& slots = departed[uuid];
            if (slots.size() < spaces.size()) slots.resize(spaces.size());
            slots[space] = layout;
            Layout target = layoutOrEmpty(static_cast<int>(space), main->uuid);
            for (uint32_t id : layout.windows()) {
                std::vector<uint32_t> present = target.windows();
                std::optional<uint32_t> near = present.empty() ? std::nullopt : std::optional(present.back());
                target.insert(id, near, maxColumns, {}, std::nullopt);
            }
            spaces[space][main->uuid] = std::move(target);
            spaces[space].erase(uuid);
        }
    }
}

}  // namespace corvalen
