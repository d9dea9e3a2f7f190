#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/WindowServer/EventSource.h"

// What the tiler does on its own is announced with an undo: the key of the Workspace the
// user was in takes the batch back while it is on offer.

namespace corvalen {

namespace {

// How long the undo is offered when the user was taken along, and when not.
constexpr double followedOffer = 3.5;
constexpr double keptOffer = 10.0;
// A record lasts this long after its batch began, whatever its offer.
constexpr double batchLifetime = 10.1;
// A launch this recent, or input this recent with the application in front, is the user's.
constexpr double launchSeconds = 30.0;
constexpr double inputSeconds = 2.0;
// A floating window gets its opened size back only when it opened at least this large.
constexpr CGFloat leastFloatingWidth = 100;
constexpr CGFloat leastFloatingHeight = 60;
constexpr CGFloat floatTolerance = 2.0;
// Without the display of a Layout, the columns are those of a display this wide.
constexpr CGFloat assumedDisplayWidth = 1600;

}  // namespace

double Tiler::inputAge() {
    return std::min(
        CGEventSourceSecondsSinceLastEventType(kCGEventSourceStateCombinedSessionState, kCGEventKeyDown),
        CGEventSourceSecondsSinceLastEventType(kCGEventSourceStateCombinedSessionState,
                                               kCGEventLeftMouseDown));
}

void Tiler::didOnItsOwn(const AutomaticAction& action, Automatic::Undo undo, const std::string& key, int from,
                        std::optional<Display> on) {
    const double now = CACurrentMediaTime();
    const double offer = action.followed() ? followedOffer : keptOffer;
    if (automatic && now - automatic->at < Etiquette::batchSeconds && automatic->from == from) {
        automatic->actions.push_back(action);
        automatic->undos.push_back(undo);
        automatic->keys.push_back(key);
        automatic->until = std::min(automatic->until, now + offer);
    } else {
        if (!on) {
            auto main = std::find_if(displays.begin(), displays.end(),
                                     [](const Display& display) { return display.isMain; });
            if (main != displays.end()) on = *main;
        }
        automatic = Automatic{{action}, {undo}, {key}, from, now, now + offer, std::move(on)};
        later(batchLifetime, [at = now](Tiler& tiler) {
            if (tiler.automatic && tiler.automatic->at == at) tiler.automatic.reset();
        });
    }
    std::optional<std::string> undoKey = undoKeyName ? undoKeyName(automatic->from) : std::nullopt;
    quietLine.show(QuietLine::text(automatic->actions, undoKey), automatic->display);
    tilerLog().log("on its own: %{public}s", description(action));
}

bool Tiler::undoAutomatic(int pressed) {
    if (!automatic || automatic->from != pressed || CACurrentMediaTime() >= automatic->until) return false;
    const Automatic batch = *std::exchange(automatic, std::nullopt);
    std::vector<uint32_t> moved;
    for (auto undo = batch.undos.rbegin(); undo != batch.undos.rend(); ++undo) {
        const uint32_t id = undo->window();
        const int to = undo->from();
        auto where = windows.contains(id) ? place(id) : std::nullopt;
        if (!where || where->space == to || !hasSpace(to)) continue;
        removeFromLayouts(id);
        Layout layout = layoutOrEmpty(to, where->display);
        auto last = lastFocused.find(to);
        std::optional<uint32_t> near;
        if (last != lastFocused.end() && layout.contains(last->second)) {
            near = last->second;
        } else if (std::vector<uint32_t> ids = layout.windows(); !ids.empty()) {
            near = ids.back();
        }
        auto display = std::find_if(displays.begin(), displays.end(), [&](const Display& candidate) {
            return candidate.uuid == where->display;
        });
        CGFloat width = display == displays.end() ? assumedDisplayWidth : display->visible.width();
        layout.insert(id, near, Layout::maxColumns(width), {}, std::nullopt);
        storeLayout(to, where->display, std::move(layout));
        placedForYou.erase(id);
        moved.push_back(id);
    }
    quietLine.show("Undone", batch.display);
    std::optional<uint32_t> first = moved.empty() ? std::nullopt : std::optional(moved.front());
    if (pressed == currentSpace) {
        relayout(true);
        persist();
    } else {
        switchSpace(pressed, first);
    }
    if (first) {
        activate(*first);
        showRing(*first);
    }
    return true;
}

bool Tiler::openedByYou(const ManagedWindow& window) const {
    const int32_t pid = window.app()->pid;
    auto launched = launchedByYou.find(pid);
    if (launched != launchedByYou.end() && CACurrentMediaTime() - launched->second < launchSeconds)
        return true;
    auto front = NSWorkspace::shared().frontmostApplication();
    return front && front->processIdentifier() == pid && inputAge() < inputSeconds;
}

void Tiler::toggleFloating(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto managed = window(id);
    if (!managed || managed->hidden) return;
    const bool tiled = place(id).has_value();
    if (tiled)
        userFloating.insert(id);
    else
        userFloating.erase(id);
    tilerLog().log("window %u (%{public}s) %{public}s now", id, managed->app()->bundleID.value_or("?"),
                   tiled ? "floats" : "tiles");
    if (tiled)
        floatWindow(id);
    else
        scheduleScan(managed->app(), {0.03});
}

void Tiler::floatWindow(uint32_t id) {
    auto managed = window(id);
    if (!managed) return;
    const CGRect from = managed->targetOrFrame();
    removeFromLayouts(id);
    managed->target.reset();
    relayout(true);
    persist();
    const CGSize opened = managed->openedSize;
    // A window that opened tiny (or without a size) keeps the frame it has.
    if (opened.width >= leastFloatingWidth && opened.height >= leastFloatingHeight) {
        CGPoint middle{from.midX(), from.midY()};
        auto display = std::find_if(displays.begin(), displays.end(), [&middle](const Display& candidate) {
            return candidate.frame.contains(middle);
        });
        if (display == displays.end())
            display = std::find_if(displays.begin(), displays.end(),
                                   [](const Display& candidate) { return candidate.isMain; });
        if (display != displays.end()) {
            const CGRect visible = display->visible;
            CGFloat width = std::min(opened.width, visible.width());
            CGFloat height = std::min(opened.height, visible.height());
            CGFloat x =
                std::min(std::max(visible.minX(), middle.x - opened.width / 2), visible.maxX() - width);
            CGFloat y =
                std::min(std::max(visible.minY(), middle.y - opened.height / 2), visible.maxY() - height);
            CGRect floating{x, y, width, height};
            if (!isClose(from, floating, floatTolerance)) {
                bool snaps = NSWorkspace::shared().accessibilityDisplayShouldReduceMotion();
                animator->run({{managed->handle, from, floating,
                                snaps ? Animator::Kind::snap : Animator::Kind::animate}});
                managed->frame = floating;
                // Until the move lands a read finds the window still at its tile: the ring
                // goes to where it is going, and settled() corrects it should it end elsewhere.
                settlingUntil[id] = CACurrentMediaTime() + floatingSettle;
            }
        }
    }
    showRing(id);
}

}  // namespace corvalen
