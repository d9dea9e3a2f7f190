#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "Platform/Clock.h"

// Two memories send a window back where it was: the spot a tiled window left for full
// screen, a hidden application or another Space, and the spots of an application's
// windows when it quit, which its next instance's windows take one by one.

namespace corvalen {

namespace {

// How long a window put back into a Workspace the user is not in keeps focus changes to
// it from taking the user there.
constexpr double placedForYouSeconds = 3.0;
// When the focus is taken back after an unasked reopen: the application's own
// activation tends to land in between.
constexpr double keepFocusFirst = 0.1;
constexpr double keepFocusAgain = 0.5;

const char* reason(AwayMemory::Why why) {
    switch (why) {
        case AwayMemory::Why::fullScreen: return "full screen";
        case AwayMemory::Why::appHidden: return "its app being hidden";
        case AwayMemory::Why::outOfView: return "out of sight";
    }
    return "out of sight";
}

}  // namespace

bool Tiler::returnToSpot(ManagedWindow& window) {
    const uint32_t id = window.id();
    std::optional<AwayMemory::Spot> spot = away.take(id);
    if (!spot) return false;
    // A window back from full screen must not pull the user into another Workspace.
    std::optional<int> space = AwayMemory::destination(*spot, currentSpace);
    if (!space || !hasSpace(*space)) return false;
    std::vector<Display> active = activeDisplays();
    auto display = std::find_if(active.begin(), active.end(), [&spot](const Display& candidate) {
        return candidate.uuid == spot->display;
    });
    if (display == active.end()) return false;

    Layout layout = layoutOrEmpty(*space, display->uuid);
    if (!layout.restore(id, spot->layout)) {
        std::vector<uint32_t> ids = layout.windows();
        layout.insert(id, ids.empty() ? std::nullopt : std::optional(ids.back()), columnLimit(*display), {},
                      std::nullopt);
    }
    if (spot->focus && *space == currentSpace && layout.windowCount() >= 2) {
        layout.spotlight = id;
        Snapshotter::capture(layout.shelved(), shelfSnapshots());
    }
    storeLayout(*space, display->uuid, std::move(layout));
    tilerLog().log("window %u back from %{public}s in space %ld", id, reason(spot->why),
                   static_cast<int64_t>(*space) + 1);

    if (*space != currentSpace)
        onMain([id, space = *space](Tiler& tiler) {
            auto where = tiler.place(id);
            if (tiler.focusedID() != id || !where || where->space != space) return;
            tiler.setFocusedID(id);
            tiler.lastFocused[space] = id;
            tiler.switchSpace(space, id);
            tiler.activate(id);
            tiler.showRing(id);
        });
    return true;
}

std::optional<QuitMemory::Spot> Tiler::restartSpot(ManagedWindow& window, bool take) {
    const std::optional<std::string>& bundleID = window.app()->bundleID;
    if (!bundleID) return std::nullopt;
    const uint32_t id = window.id();
    const double now = CACurrentMediaTime();
    std::optional<QuitMemory::Spot> spot;
    if (take) {
        std::optional<uint32_t> preferring;
        if (auto headed = headedBack.extract(id)) preferring = headed.mapped();
        spot = quitMemory.take(*bundleID, window.frame, now, preferring);
    } else {
        spot = quitMemory.spot(*bundleID, window.frame, now);
    }
    // A spot taken and refused here is lost: its Workspace or display is gone.
    if (!spot || spot->space < 0 || spot->space >= spaceCount) return std::nullopt;
    std::vector<Display> active = activeDisplays();
    if (std::none_of(active.begin(), active.end(),
                     [&spot](const Display& display) { return display.uuid == spot->display; }))
        return std::nullopt;
    if (!take) headedBack[id] = spot->window;
    return spot;
}

void Tiler::reopened(ManagedWindow& window, const std::string& app, int space, const Display& display) {
    if (space == currentSpace) return;
    const uint32_t id = window.id();
    const int32_t pid = window.app()->pid;
    const int from = currentSpace;
    const std::string name = appName(app), key = "reopen|" + app;
    if (openedByYou(window)) {
        didOnItsOwn(AutomaticAction::reopened(name, space, true), Automatic::Undo::place(id, from), key, from,
                    display);
        onMain([id, space](Tiler& tiler) {
            auto where = tiler.place(id);
            if (!where || where->space != space) return;
            tiler.lastFocused[space] = id;
            tiler.switchSpace(space, id);
            tiler.activate(id);
            tiler.showRing(id);
        });
        return;
    }
    placedForYou[id] = CACurrentMediaTime() + placedForYouSeconds;
    didOnItsOwn(AutomaticAction::reopened(name, space, false), Automatic::Undo::place(id, from), key, from,
                display);
    auto keepFocus = [id, pid](Tiler& tiler) {
        auto front = NSWorkspace::shared().frontmostApplication();
        bool appInFront = front && front->processIdentifier() == pid;
        bool focusedThere = tiler.focusedID() == id;
        if (focusedThere) {
            auto last = tiler.lastFocused.find(tiler.currentSpace);
            tiler.setFocusedID(last == tiler.lastFocused.end() ? std::nullopt : std::optional(last->second));
        }
        if (appInFront || focusedThere) tiler.reclaimFocus();
    };
    later(keepFocusFirst, keepFocus);
    later(keepFocusAgain, keepFocus);
}

Snapshotter::Completion Tiler::shelfSnapshots() {
    return [weak = weak_from_this()](std::map<uint32_t, CGImageRef> pictures) {
        auto tiler = weak.lock();
        if (!tiler) return;
        for (const auto& [id, picture] : pictures) tiler->shelf->setSnapshot(picture, id);
    };
}

}  // namespace corvalen
