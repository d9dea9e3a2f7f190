/*
 * Builds the window rows of a support summary in two passes. The first lists, for each Workspace,
 * every layout's columns by display, marking each window tiled, on the shelf, or a placeholder
 * still awaited. The second lists each managed window no layout holds, with the reason it is not
 * tiled. A shared set of window numbers seen in layouts keeps the second pass from listing a tiled
 * window twice. Each row carries the app's bundle ID, any learned size limits and whether the
 * window resizes.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <utility>

namespace corvalen {

namespace {

using Row = SupportSummary::Window;

// Kind is always left empty here; limits appear only when some have been learned for this window
// number.
Row rowOf(const ManagedWindow& managed, std::string state, const WindowLimits& limits) {
    auto learned = limits.find(managed.id());
    return {.id = managed.id(),
            .app = managed.app()->bundleID.value_or("no bundle ID"),
            .state = std::move(state),
            .kind = std::nullopt,
            .limits = learned == limits.end() ? std::nullopt : std::optional(learned->second),
            .resizable = managed.resizable};
}

}  // namespace

// Only reads: the diagnostics gathering calls it on the main thread before it moves on
// to a background queue.
Tiler::SupportRows Tiler::supportWindows() const {
    SupportRows rows;
    // Filled by `tilesOf` and read by the untiled walk, so the layouts must be walked first.
    std::set<uint32_t> seen;

    auto tilesOf = [&](const std::string& uuid, const Layout& layout) {
        SupportSummary::Tiles tiles;
        auto display = std::find_if(displays.begin(), displays.end(),
                                    [&uuid](const Display& candidate) { return candidate.uuid == uuid; });
        // A layout kept for a display that is no longer attached still gets its tiles listed,
        // under this name.
        tiles.display = display == displays.end() ? "a display that isn't connected" : display->name;
        tiles.focus = layout.spotlight.has_value();
        std::vector<uint32_t> shelved = layout.shelved();
        for (const Column& column : layout.columns) {
            std::vector<Row>& rowsOfColumn = tiles.columns.emplace_back();
            for (uint32_t id : column.windows) {
                seen.insert(id);
                if (auto managed = window(id)) {
                    bool onShelf = std::find(shelved.begin(), shelved.end(), id) != shelved.end();
                    rowsOfColumn.push_back(rowOf(*managed, onShelf ? "on the shelf" : "tiled", limits));
                    continue;
                }
                // A number in a column with no managed window gets a row only if an expected
                // placeholder waits for it; otherwise it is left out.
                auto awaited = std::find_if(expected.begin(), expected.end(),
                                            [id](const auto& entry) { return entry->id == id; });
                if (awaited != expected.end())
                    rowsOfColumn.push_back({.id = id,
                                            .app = (*awaited)->bundleID,
                                            .state = "placeholder, waiting for its window",
                                            .resizable = true});
            }
        }
        return tiles;
    };

    for (int space = 0; space < spaceCount; ++space) {
        SupportSummary::Workspace& workspace = rows.workspaces.emplace_back();
        workspace.number = space + 1;
        // Every Workspace from 1 to `spaceCount` gets an entry, even one with no layouts.
        if (!hasSpace(space)) continue;
        // `spaces` keeps each Workspace's layouts ordered by display UUID already.
        for (const auto& [uuid, layout] : spaces[static_cast<size_t>(space)])
            workspace.tiles.push_back(tilesOf(uuid, layout));
    }

    // `windows` is ordered by window number.
    for (const auto& [id, managed] : windows) {
        if (seen.contains(id)) continue;
        std::string bundleID = managed->app()->bundleID.value_or("");
        // The first test that matches decides: a minimized window you floated reads "minimized".
        std::string state = managed->minimized                  ? "minimized"
                            : userFloating.contains(id)         ? "floated by you"
                            : leftAloneApps.contains(bundleID)  ? "app left alone"
                            : floatingApps().contains(bundleID) ? "floats (its app always does)"
                            : !managed->standard                ? "floats (panel or dialog)"
                            : managed->hidden                   ? "not tiled, off screen"
                                                                : "not tiled";
        rows.untiled.push_back(rowOf(*managed, std::move(state), limits));
    }
    return rows;
}

}  // namespace corvalen
