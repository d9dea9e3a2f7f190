/*
 * Carries out keyboard commands on the main thread: run sends each action to its handler and logs
 * how long it took. Focus and move first leave spotlight; if spotlight was on, that is all the key
 * press does. focus picks the nearest visible window in the given direction, starting from the
 * focused window's frame. move shifts the focused window within its layout, or past the layout's
 * edge onto the neighbouring display, then lays out again, saves, logs the columns before and
 * after, and shows the ring. focusDesktop clears the tiler's focus and brings the Finder's desktop
 * forward.
 */
#include "CorvalenWM/Tiler.h"

#include <algorithm>

#include "CorvalenWM/Focus.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/WindowServer/WindowServer.h"

namespace corvalen {

namespace {

// How far a window may overlap the edge it is searched beyond, in points.
constexpr CGFloat focusTolerance = 24.0;
// Displays touch edge to edge; this absorbs their rounding.
constexpr CGFloat displayTolerance = 2.0;

// "[[3], [5, 9]]".
std::string columnsText(const Layout* layout) {
    // An empty or missing layout prints "[]".
    std::string text = "[";
    if (layout)
        for (size_t c = 0; c < layout->columns.size(); ++c) {
            text += c == 0 ? "[" : ", [";
            const auto& ids = layout->columns[c].windows;
            for (size_t r = 0; r < ids.size(); ++r) text += (r == 0 ? "" : ", ") + std::to_string(ids[r]);
            text += "]";
        }
    return text + "]";
}

// The Finder's desktop window: below every other window, so its layer is negative.
std::optional<uint32_t> desktopWindow(int32_t finder) {
    CFTypeRef list = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
    const CFTypeRef::Array* entries = list.array();
    // A reply that is not an array yields no window.
    if (!entries) return std::nullopt;
    for (const CFTypeRef& entry : *entries) {
        if (!entry.dictionary() || entry[kCGWindowOwnerPID].integer<int32_t>() != finder) continue;
        auto layer = entry[kCGWindowLayer].integer<int64_t>();
        // Windows with no layer, or a layer of zero or above, are ordinary windows and are passed
        // over.
        if (!layer || *layer >= 0) continue;
        return entry[kCGWindowNumber].integer<uint32_t>();
    }
    return std::nullopt;
}

}  // namespace

void Tiler::run(const KeyAction& action) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // While the tiler is disabled every action is ignored, and nothing is logged.
    if (!enabled) return;
    double start = CACurrentMediaTime();
    switch (action.kind()) {
        case KeyAction::Kind::focus:
            if (!leaveFocusMode()) focus(*action.direction());
            break;
        case KeyAction::Kind::move:
            if (!leaveFocusMode()) move(*action.direction());
            break;
        case KeyAction::Kind::resizeMode: resizeMode(*action.isOn()); break;
        case KeyAction::Kind::resizeAlong: resize(*action.direction()); break;
        case KeyAction::Kind::switchSpace: switchSpace(*action.space(), std::nullopt); break;
        case KeyAction::Kind::sendToSpace: send(*action.space(), std::nullopt, true); break;
        // Grow and shrink change the focused column's share by a fixed 0.08, one step either way.
        case KeyAction::Kind::grow: resize(0.08); break;
        case KeyAction::Kind::shrink: resize(-0.08); break;
        case KeyAction::Kind::close: closeFocused(); break;
        case KeyAction::Kind::hide: hideFocused(); break;
        case KeyAction::Kind::spotlight: toggleSpotlight(); break;
        case KeyAction::Kind::normalize: normalize(); break;
        // The application delegate opens Summon and the Cheat Sheet before asking here.
        case KeyAction::Kind::launcher:
        case KeyAction::Kind::help: break;
    }
    // Milliseconds, logged with two decimals: 0.0034 s reads "3.40 ms".
    double elapsed = (CACurrentMediaTime() - start) * 1000;
    tilerLog().log("%{public}s handled in %.*f ms", description(action), 2, elapsed);
}

bool Tiler::leaveFocusMode() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    for (const Display& display : activeDisplays()) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        // Only the current Workspace is checked; the first display found in spotlight ends it, and
        // only one exit is made.
        if (!layout || !layout->spotlight) continue;
        exitSpotlight();
        return true;
    }
    return false;
}

CGRect Tiler::focusedFrame(const WindowFrames& frames) const {
    if (auto id = focusedID()) {
        // A frame that is on screen now wins over the stored one; a hidden managed window gives no
        // frame.
        if (auto shown = frames.find(*id); shown != frames.end()) return shown->second;
        if (auto managed = window(*id); managed && !managed->hidden) return managed->frame;
    }
    auto main =
        std::find_if(displays.begin(), displays.end(), [](const Display& display) { return display.isMain; });
    // With no main display the search starts from a 2 by 2 square centred on the origin.
    if (main == displays.end()) return {-1, -1, 2, 2};
    // With no focused frame, the search starts from a 2 by 2 square in the middle of the main
    // display's visible area.
    return {main->visible.midX() - 1, main->visible.midY() - 1, 2, 2};
}

void Tiler::focus(Direction direction) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    WindowFrames candidates = visibleFrames();
    CGRect from = focusedFrame(candidates);
    // The focused window is no candidate of its own; whether it was shown is all that is kept of it.
    const bool focusedShown = focusedID() && candidates.erase(*focusedID()) > 0;
    if (auto target = nearest(from, direction, candidates, focusTolerance)) {
        activate(*target);
        showRing(*target);
    } else if (focusedShown) {
        showRing(*focusedID());
    }
}

std::optional<Tiler::FocusedTile> Tiler::focusedTile() const {
    auto id = focusedID();
    auto where = id ? place(*id) : std::nullopt;
    // A focused window on another Workspace, or not tiled at all, gives no tile to work on.
    if (!where || where->space != currentSpace) return std::nullopt;
    const Layout* stored = layoutAt(where->space, where->display);
    if (!stored) return std::nullopt;
    return FocusedTile{*id, *where, *stored};
}

void Tiler::move(Direction direction) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto tile = focusedTile();
    if (!tile) return;
    auto& [id, where, layout] = *tile;
    // Taken before the layout changes, for the log line.
    std::string before = columnsText(&layout);

    // The layout is changed here and takes effect only through storeLayout.
    switch (layout.move(id, direction)) {
        case Layout::MoveResult::notFound: return;
        case Layout::MoveResult::moved: storeLayout(where.space, where.display, std::move(layout)); break;
        case Layout::MoveResult::edge: {
            // Past the layout's edge the window goes over to the neighbouring display.
            auto current = std::find_if(displays.begin(), displays.end(), [&](const Display& display) {
                return display.uuid == where.display;
            });
            if (current == displays.end()) return;
            std::map<std::string, CGRect> others;
            for (const Display& display : activeDisplays())
                if (display.uuid != current->uuid) others.emplace(display.uuid, display.frame);
            auto neighbour = nearest(current->frame, direction, others, displayTolerance);
            bool known =
                neighbour && std::any_of(displays.begin(), displays.end(),
                                         [&](const Display& display) { return display.uuid == *neighbour; });
            // With no display that way, or one that is not among the known displays, nothing moves
            // and only the ring shows.
            if (!known) {
                showRing(id);
                return;
            }
            auto managed = window(id);
            // The window's pending target if it has one, else the whole display, which gives a
            // middle of 0.5.
            CGRect source = managed && managed->target ? *managed->target : current->frame;
            // Horizontal position as a share of the display: a middle at x 1440 on a display from
            // 0, 1920 wide, gives 0.75; insert uses it to pick the column.
            double relativeX = (source.midX() - current->frame.minX()) / current->frame.width();
            layout.remove(id);
            // An emptied layout is dropped from the Workspace rather than stored empty.
            if (layout.isEmpty())
                spaces[static_cast<size_t>(where.space)].erase(where.display);
            else
                storeLayout(where.space, where.display, std::move(layout));
            Layout destination = layoutOrEmpty(where.space, *neighbour);
            destination.insert(id, direction, relativeX);
            storeLayout(where.space, *neighbour, std::move(destination));
            break;
        }
    }
    // Runs for both an in-layout move and a move across displays; the not-found case has already
    // returned.
    relayout(true);
    persist();
    auto now = place(id);
    // Looked up afresh, since the window may now sit on another display.
    std::string after = columnsText(now ? layoutAt(now->space, now->display) : nullptr);
    auto managed = window(id);
    std::string app = managed ? managed->app()->bundleID.value_or("?") : "?";
    tilerLog().log("move %{public}s: window %u (%{public}s) %{public}s -> %{public}s", rawValue(direction),
                   id, app, before, after);
    showRing(id);
}

std::optional<Display> Tiler::focusedDisplay() const {
    auto id = focusedID();
    auto managed = id ? window(*id) : nullptr;
    if (!managed) return std::nullopt;
    CGRect rect = managed->targetOrFrame();
    CGPoint centre{rect.midX(), rect.midY()};
    // The first display containing the centre wins; a centre off every display gives none.
    for (const Display& display : displays)
        if (display.frame.contains(centre)) return display;
    return std::nullopt;
}

void Tiler::focusDesktop() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Cleared first, so the tiler holds no focused window even when the Finder can't be found.
    setFocusedID(std::nullopt);
    auto finders = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.finder");
    auto finder = std::find_if(finders.begin(), finders.end(),
                               [](const NSRunningApplication& app) { return !app.isTerminated(); });
    if (finder == finders.end()) return;
    int32_t pid = finder->processIdentifier();
    // The desktop window is focused directly; only if it can't be found or focused is the Finder
    // made frontmost as a whole.
    if (auto desktop = desktopWindow(pid); desktop && WindowFocus::focus(pid, *desktop)) return;
    AXUIElementSetAttributeValue(AXUIElementCreateApplication(pid), "AXFrontmost", CFTypeRef(true));
}

}  // namespace corvalen
