#pragma once

// The small records the tiler keeps in its fields: where a window is tiled, and the
// short-lived notes about activations, clicks and awaited windows that its event
// handlers leave for one another. Times are media-clock seconds.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CorvalenCore/Layout.h"
#include "CorvalenWM/Apps.h"
#include "CorvalenWM/Displays.h"
#include "CorvalenWM/WindowNumbers.h"
#include "Geometry/Geometry.h"

namespace corvalen {

// A Workspace (from 0) and the UUID of a display: where a layout lies, or where a
// window is or was tiled.
struct Placement {
    int space = 0;
    std::string display = {};

    friend bool operator==(const Placement&, const Placement&) = default;
};

// An application activated for a reason (Summon, a Dock click), counting until `until`.
struct ActivationNote {
    int32_t pid = 0;
    double until = 0;
};

// An application expected to act on its windows until `until`, with the windows it
// had when the note was made.
struct WindowsNote {
    int32_t pid = 0;
    std::set<uint32_t> existing = {};
    double until = 0;
};

// A new window an application was asked to open.
struct PendingNewWindow {
    int32_t pid = 0;
    std::set<uint32_t> existing = {};
    double deadline = 0;
};

// An application Summon is opening.
struct ExpectedArrival {
    std::string bundleID = {};
    double until = 0;
};

// Summon's awaited window: a new window of the application, before `until`.
struct SummonedArrival {
    std::string bundleID = {};
    std::set<uint32_t> existing = {};
    double until = 0;
};

// A window moved to its planned tile when it was created.
struct PrePlacement {
    std::string display = {};
    double at = 0;
};

// A window parked at the hiding spot as it arrived, with the frame it opened at.
struct ParkedArrival {
    std::shared_ptr<WindowHandle> window = nullptr;
    CGRect frame = {};
};

// A window sent to its planned tile as it arrived: how to reach it, and where it went.
struct SentArrival {
    AXUIElement element;
    std::shared_ptr<AppHandle> app = nullptr;
    CGRect to = {};
    // The placing read back another size than it asked: the application may not have taken
    // the new one yet, and the window been centred for the old one, beside its tile.
    bool sizeReadOff = false;
};

// A press of the left mouse button, global top-left coordinates.
struct Click {
    double at = 0;
    CGPoint point = {};
};

// The on-screen window list, reused for a moment.
struct OnScreenCache {
    WindowNumbers ids = {};
    double at = 0;
};

// A walk of an application's menus for a New Window item, and what waits for its
// answer. The walk's work item owns it, so the waiting are told even once the tiler is gone.
struct NewWindowProbe {
    std::vector<std::function<void()>> waiting = {};
};

// A drag of an arrangement's edges in progress; every step is computed from `start`.
struct SplitDrag {
    uint32_t id = 0;
    Layout::Handle handle = {};
    int space = 0;
    Display display = {};
    Layout start = {};
};

}  // namespace corvalen
