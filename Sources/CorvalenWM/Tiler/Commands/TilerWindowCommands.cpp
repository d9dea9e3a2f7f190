#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <set>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Snapshotter.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// Focus changes this soon after a command are the command's own doing.
constexpr double quietAfterMove = 0.6;
constexpr double quietAfterClose = 1.5;
// The closed window leaves the layouts when a rescan no longer finds it.
const std::vector<double> afterClose{0.3, 1.0};
constexpr double parkSettle = 0.4;
// Assumed for a layout whose display is not attached.
constexpr CGFloat unknownDisplayWidth = 1600;

std::string describe(std::optional<uint32_t> window) { return window ? std::to_string(*window) : "nil"; }

// On the application's queue: presses the close button of a window element.
void pressClose(const AXUIElement& window) {
    if (auto button = ax::element(window, "AXCloseButton")) AXUIElementPerformAction(*button, "AXPress");
}

// The windows the tiler keeps out of sight: parked, hidden by the user, or held back as
// they arrived.
std::set<uint32_t> outOfSight(const Tiler& tiler) {
    std::set<uint32_t> ids;
    for (const auto& [id, managed] : tiler.windows)
        if (managed->hidden) ids.insert(id);
    for (const auto& [id, at] : tiler.stashed) ids.insert(id);
    for (const auto& [id, parked] : tiler.parkedOnArrival) ids.insert(id);
    return ids;
}

}  // namespace

void Tiler::send(int toSpace, const std::optional<std::string>& caption, bool follow) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto id = focusedID();
    if (!id) return;
    auto where = place(*id);
    if (!where || where->space != currentSpace || toSpace == where->space || toSpace < 0 ||
        toSpace >= spaceCount)
        return;
    auto found = std::find_if(displays.begin(), displays.end(),
                              [&](const Display& candidate) { return candidate.uuid == where->display; });
    std::optional<Display> display = found == displays.end() ? std::nullopt : std::optional<Display>(*found);
    auto managed = window(*id);
    std::optional<CGRect> from = managed ? managed->target : std::nullopt;

    quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + quietAfterMove);
    removeFromLayouts(*id);
    Layout destination = layoutOrEmpty(toSpace, where->display);
    std::vector<uint32_t> present = destination.windows();
    std::optional<uint32_t> near = present.empty() ? std::nullopt : std::optional(present.back());
    int columns = Layout::maxColumns(display ? display->visible.width() : unknownDisplayWidth);
    destination.insert(*id, near, columns, limits, display ? std::optional(room(*display)) : std::nullopt);
    storeLayout(toSpace, where->display, std::move(destination));

    if (follow) {
        lastFocused[toSpace] = *id;
        switchSpace(toSpace, *id);
        // Switching with a window to focus leaves the focusing to the caller.
        activate(*id);
        showRing(*id);
        return;
    }
    relayout(true);
    persist();
    if (from)
        focusNearest(*from, std::nullopt, std::nullopt);
    else
        setFocusedID(std::nullopt);
    badge.show(toSpace, spaceCount, caption.value_or("Moved to Workspace " + std::to_string(toSpace + 1)),
               display);
}

void Tiler::closeFocused() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    quietFocusUntil = std::max(quietFocusUntil, CACurrentMediaTime() + quietAfterClose);
    auto front = NSWorkspace::shared().frontmostApplication();
    std::shared_ptr<AppHandle> frontApp;
    if (front)
        if (auto tracked = apps.find(front->processIdentifier()); tracked != apps.end())
            frontApp = tracked->second;
    std::shared_ptr<ManagedWindow> target;
    if (auto id = focusedID(); id && visibleFrames().contains(*id)) target = window(*id);
    tilerLog().log("close: front %{public}s (tracked: %{bool}d), CorvalenWM focus %{public}s",
                   front ? front->bundleIdentifier().value_or("?") : "?", frontApp != nullptr,
                   describe(focusedID()));

    // The frontmost application knows better which of its windows has focus, unless
    // the tiler's focused window is its own.
    if (frontApp && (!target || target->app() != frontApp)) {
        // The application may report a window the user cannot see as focused (its only
        // one, parked in another Workspace, say): closing that would lose it unseen.
        frontApp->queue.async([application = frontApp->element, unseen = outOfSight(*this)] {
            auto focused = ax::element(application, "AXFocusedWindow");
            if (!focused) return;
            uint32_t number = 0;
            if (_AXUIElementGetWindow(*focused, &number) == AXError::success && unseen.contains(number)) {
                tilerLog().log("close: window %u is out of sight; left open", number);
                return;
            }
            pressClose(*focused);
        });
        scheduleScan(frontApp, afterClose);
    } else if (target) {
        target->app()->queue.async([element = target->handle->element] { pressClose(element); });
        scheduleScan(target->app(), afterClose);
    }
}

void Tiler::hideFocused() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto id = focusedID();
    auto managed = id ? window(*id) : nullptr;
    if (!enabled || !managed || managed->hidden || managed->minimized) return;
    WindowFrames shown = visibleFrames();
    CGRect frame = shown.contains(*id) ? shown.at(*id) : managed->targetOrFrame();
    CGPoint centre{frame.midX(), frame.midY()};
    auto found = std::find_if(displays.begin(), displays.end(),
                              [&](const Display& candidate) { return candidate.frame.contains(centre); });
    std::optional<Display> display = found == displays.end() ? std::nullopt : std::optional<Display>(*found);

    double now = CACurrentMediaTime();
    quietFocusUntil = std::max(quietFocusUntil, now + quietAfterMove);
    if (isTiled(*id))
        hiddenFloating.erase(*id);
    else
        rememberFloating(*managed, frame);
    removeFromLayouts(*id);
    stashed[*id] = now;
    park(*managed);
    relayout(true);
    persist();
    focusNearest(frame, *id, std::nullopt);

    const std::optional<std::string>& bundleID = managed->app()->bundleID;
    std::string name = bundleID ? appName(*bundleID) : "The window";
    std::string summon = summonKeyName ? summonKeyName() : "";
    if (summon.empty()) summon = "⇧ Space";
    quietLine.show(name + " is hidden · Summon (" + summon + ") brings it back", display);
    tilerLog().log("hid window %u", *id);
}

void Tiler::rememberFloating(const ManagedWindow& managed, CGRect frame) {
    const uint32_t id = managed.id();
    // Full screen, it stands on a Space of its own and floats nowhere: it comes back as a
    // window hidden from a layout does.
    if (managed.fullScreen) {
        hiddenFloating.erase(id);
        return;
    }
    hiddenFloating[id] = frame;
    // The user may have moved it since the last scan, or made it full screen: where it
    // stands as it goes is where it comes back. The read goes ahead of the park on the
    // window's queue.
    managed.handle->queue.async([weak = weak_from_this(), element = managed.handle->element, id] {
        const bool fullScreen = ax::boolean(element, "AXFullScreen");
        const std::optional<CGRect> read = fullScreen ? std::nullopt : ax::frame(element);
        if (!fullScreen && !read) return;
        DispatchQueue::main().async([weak, id, read] {
            auto tiler = weak.lock();
            if (!tiler) return;
            auto kept = tiler->hiddenFloating.find(id);
            if (kept == tiler->hiddenFloating.end()) return;
            if (!read)
                tiler->hiddenFloating.erase(kept);
            else if (inSight(*read, tiler->displays))
                kept->second = *read;
        });
    });
}

void Tiler::toggleSpotlight() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto tile = focusedTile();
    if (!tile) return;
    auto& [id, where, layout] = *tile;
    if (layout.spotlight) {
        layout.spotlight.reset();
    } else if (layout.windowCount() < 2 || !layout.position(id)) {
        showRing(id);
        return;
    } else {
        layout.spotlight = id;
    }
    bool focusing = layout.spotlight.has_value();
    std::vector<uint32_t> shelved = layout.shelved();
    storeLayout(where.space, where.display, std::move(layout));
    if (!shelved.empty()) Snapshotter::capture(shelved, shelfSnapshots());
    relayout(true);
    // Focus mode is never saved.
    if (focusing) activate(id);
    showRing(id);
}

void Tiler::park(ManagedWindow& managed) {
    CGRect parked{Display::hidingSpot(displays), managed.targetOrFrame().size};
    managed.target = parked;
    managed.hidden = true;
    settlingUntil[managed.id()] = CACurrentMediaTime() + parkSettle;
    animator->run({{managed.handle, parked, parked, Animator::Kind::positionOnly}});
}

}  // namespace corvalen
