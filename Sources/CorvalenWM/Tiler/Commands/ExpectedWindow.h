#pragma once

// A window an application is about to open, awaited behind a placeholder tile that
// holds its place in the current Workspace's layout. Shared by reference: the tiler's
// list and the operations that answer or give up a placeholder tell entries apart by
// identity. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "CorvalenWM/Placeholders.h"

namespace corvalen {

struct ExpectedWindow {
    // The placeholder's number in the layout, from Placeholder::firstID up.
    uint32_t id = 0;
    std::string bundleID = {};
    // The process of the running instance; none until the application is tracked.
    std::optional<int32_t> pid = std::nullopt;
    // The application's windows when the placeholder was made: none of them answers it.
    std::set<uint32_t> existing = {};
    // Media-clock seconds.
    double started = 0;
    double deadline = 0;
    std::shared_ptr<PlaceholderTile> tile = nullptr;
    // A window that does not tile came instead; the tile is to be let go.
    bool answeredOtherwise = false;
};

}  // namespace corvalen
