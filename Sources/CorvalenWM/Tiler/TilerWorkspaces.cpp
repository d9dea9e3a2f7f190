#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <set>

#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvalen {

namespace {

constexpr int fewestSpaces = 3;
constexpr int mostSpaces = 9;
// The width a layout's display is taken to have when it is not attached.
constexpr CGFloat detachedWidth = 1600;
constexpr double rescanDelay = 0.03;

const Display* displayNamed(const std::vector<Display>& displays, const std::string& uuid) {
    auto found = std::find_if(displays.begin(), displays.end(),
                              [&uuid](const Display& display) { return display.uuid == uuid; });
    return found == displays.end() ? nullptr : &*found;
}

}  // namespace

CGPoint Tiler::centredOrigin(CGPoint centre, CGSize size, CGRect visible) {
    auto within = [](CGFloat origin, CGFloat length, CGFloat low, CGFloat high) {
        return std::max(low, std::min(origin, high - length));
    };
    return {within(centre.x - size.width / 2, size.width, visible.minX(), visible.maxX()),
            within(centre.y - size.height / 2, size.height, visible.minY(), visible.maxY())};
}

void Tiler::setUseAllDisplays(bool on) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (on == useAllDisplays) return;
    useAllDisplays = on;
    if (on) offDisplay.clear();
    UserDefaults::standard().set(on, "useAllDisplays");
    tilerLog().log("use all displays: %{bool}d", on);
    if (!enabled) return;
    if (on) welcomeBackDisplays(false);
    mergeInactiveDisplays();
    for (const auto& [id, managed] : windows)
        if (!managed->hidden) managed->target.reset();
    scanAll({rescanDelay});
    relayout(true);
    persist();
}

void Tiler::setSpaceCount(int count) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    count = std::clamp(count, fewestSpaces, mostSpaces);
    if (count == spaceCount) return;
    if (count < static_cast<int>(spaces.size())) {
        int receiving = count - 1;
        for (size_t dropped = static_cast<size_t>(count); dropped < spaces.size(); ++dropped)
            for (const auto& [uuid, layout] : spaces[dropped]) {
                const Display* display = displayNamed(displays, uuid);
                int columns = display ? columnLimit(*display) : Layout::maxColumns(detachedWidth);
                std::optional<Layout::Room> fit = display ? std::optional(room(*display)) : std::nullopt;
                Layout destination = layoutOrEmpty(receiving, uuid);
                for (uint32_t id : layout.windows()) {
                    std::vector<uint32_t> held = destination.windows();
                    destination.insert(id, held.empty() ? std::nullopt : std::optional(held.back()), columns,
                                       limits, fit);
                }
                storeLayout(receiving, uuid, std::move(destination));
            }
        std::erase_if(lastFocused, [count](const auto& entry) { return entry.first >= count; });
        if (currentSpace >= count) currentSpace = receiving;
    }
    spaces.resize(static_cast<size_t>(count));
    spaceCount = count;
    // Windows saved in a Workspace that is gone come back in the last one.
    clampSavedPlacements();
    UserDefaults::standard().set(count, "workspaceCount");
    tilerLog().log("now %ld Workspaces", static_cast<int64_t>(count));
    if (onSpaceCountChange) onSpaceCountChange(count);
    if (enabled) {
        relayout(true);
        persist();
        auto main = std::find_if(displays.begin(), displays.end(),
                                 [](const Display& display) { return display.isMain; });
        badge.show(currentSpace, count, std::to_string(count) + " Workspaces",
                   main == displays.end() ? std::nullopt : std::optional(*main));
    }
    if (onChange) onChange();
}

bool Tiler::focusModeIsOn() const {
    std::vector<Display> active = activeDisplays();
    return std::any_of(active.begin(), active.end(), [this](const Display& display) {
        const Layout* layout = layoutAt(currentSpace, display.uuid);
        return layout && layout->spotlight;
    });
}

void Tiler::exitSpotlight() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!hasSpace(currentSpace)) return;
    bool cleared = false;
    for (auto& [uuid, layout] : spaces[static_cast<size_t>(currentSpace)]) {
        cleared = cleared || layout.spotlight.has_value();
        layout.spotlight.reset();
    }
    if (!cleared) return;
    relayout(true);
    if (auto focused = focusedID()) showRing(*focused);
}

std::optional<bool> Tiler::focusedFloats() const {
    auto focused = focusedID();
    auto managed = focused ? window(*focused) : nullptr;
    if (!managed || managed->hidden || !managed->standard) return std::nullopt;
    return !place(*focused).has_value();
}

DispatchSemaphore Tiler::revealHiddenWindows() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    tilingRun.end();
    // Tiling ends: a move still retrying would land where the tiler last wanted the window,
    // however the displays change meanwhile, with no tiler left to correct it.
    const std::set<uint32_t> underWay = animator->movesUnderWay();
    animator->cancelAll();
    shelf->hide(false);
    stashed.clear();
    UserDefaults::standard().removeObject("hiddenWindows");
    for (auto& layouts : spaces)
        for (auto& [uuid, layout] : layouts) layout.spotlight.reset();

    // Position only, after every move asked for before: a park still retrying is
    // overtaken rather than raced, and an application that does not answer holds up
    // only its own windows' queues.
    std::vector<Animator::Move> moves;
    // The displays as they are now: a display moved or unplugged moments ago, before its
    // debounced refresh, must not receive windows where it no longer is.
    const std::vector<Display> shown = Display::current();
    std::set<uint32_t> revealed;
    auto reveal = [&moves, &revealed](const std::shared_ptr<WindowHandle>& handle, CGRect from,
                                      CGPoint origin) {
        revealed.insert(handle->id);
        CGRect to{origin, from.size};
        moves.push_back({handle, from, to, Animator::Kind::positionOnly});
    };
    // Besides parked windows, those sent where no display is now: a display moved or
    // unplugged while they were on their way, or before its refresh relaid them out; and
    // those last seen out of sight though their target is not, a move to it having failed;
    // and those that left their tiles while the tiler's writes may still have been landing,
    // not read since. Windows held out of sight as they arrived come back with their own
    // note, below.
    auto stranded = [this, &shown](const ManagedWindow& managed) {
        return !managed.hidden && !managed.fullScreen && !parkedOnArrival.contains(managed.id()) &&
               (!inSight(managed.targetOrFrame(), shown) || !inSight(managed.frame, shown) ||
                leftUnread.contains(managed.id()));
    };
    const double now = CACurrentMediaTime();
    for (const auto& layouts : spaces)
        for (const auto& [uuid, layout] : layouts) {
            const Display* display = displayNamed(shown, uuid);
            if (!display && shown.empty()) continue;
            CGRect visible = (display ? *display : shown.front()).visible;
            for (const auto& [id, tile] : layout.frames(visible, gap, limits)) {
                auto managed = window(id);
                if (!managed) continue;
                if (managed->hidden || stranded(*managed)) {
                    CGRect from = managed->targetOrFrame();
                    reveal(managed->handle, from,
                           centredOrigin({tile.midX(), tile.midY()}, from.size, visible));
                    managed->hidden = false;
                    parkedOnArrival.erase(id);
                } else if (!managed->fullScreen && managed->target &&
                           (isSettling(id, now) || underWay.contains(id))) {
                    // Its move may still be retrying a placing that centred a size read back
                    // before the application applied it, above or beside the tile, however
                    // long ago it began: it is finished now, as the tiler will not be there
                    // to retry, at the tile's corner, as a size read back now may be as old.
                    revealed.insert(id);
                    moves.push_back(
                        {managed->handle, managed->frame, *managed->target, Animator::Kind::cornered});
                }
            }
        }

    // Parked or stashed windows that no layout holds, and windows parked as they arrived,
    // come back in the middle of their display; one hidden while it floated comes back
    // where it stood, while a display still shows that place.
    auto mainDisplay = std::find_if(shown.begin(), shown.end(), [](const Display& d) { return d.isMain; });
    const Display* fallback = mainDisplay != shown.end() ? &*mainDisplay
                              : shown.empty()            ? nullptr
                                                         : &shown.front();
    auto centreOn = [&reveal](const Display& display, const std::shared_ptr<WindowHandle>& handle,
                              CGRect from) {
        CGPoint middle{display.visible.midX(), display.visible.midY()};
        reveal(handle, from, centredOrigin(middle, from.size, display.visible));
    };
    for (const auto& [id, managed] : windows) {
        if (revealed.contains(id) || !(managed->hidden || stranded(*managed))) continue;
        auto floated = managed->hidden ? hiddenFloating.find(id) : hiddenFloating.end();
        const CGRect known = floated != hiddenFloating.end() ? floated->second : managed->frame;
        if (floated != hiddenFloating.end() && inSight(known, shown)) {
            reveal(managed->handle, known, known.origin);
            managed->hidden = false;
            continue;
        }
        auto spot = away[id];
        const Display* display = spot ? displayNamed(shown, spot->display) : nullptr;
        if (!display) display = fallback;
        if (!display) continue;
        centreOn(*display, managed->handle, known);
        managed->hidden = false;
        parkedOnArrival.erase(id);
    }
    if (fallback)
        for (const auto& [id, parked] : parkedOnArrival)
            if (parked.window)
                centreOn(*fallback, parked.window, {Display::hidingSpot(displays), parked.frame.size});
    parkedOnArrival.clear();
    // Windows sent to a tile as they arrived and not tiled since: where no display is now,
    // to the middle of the main one; where the placing read back another size, into the
    // tile's corner once more, the tiler not being there to check it later.
    for (const auto& [id, sent] : sentOnArrival) {
        if (revealed.contains(id)) continue;
        auto handle = std::make_shared<WindowHandle>(id, sent.element, sent.app);
        if (!inSight(sent.to, shown)) {
            if (fallback) centreOn(*fallback, handle, sent.to);
        } else if (sent.sizeReadOff) {
            moves.push_back({handle, sent.to, sent.to, Animator::Kind::cornered});
        }
    }
    sentOnArrival.clear();
    leftUnread.clear();

    DispatchSemaphore done;
    animator->run(std::move(moves), [done] { done.signal(); });
    return done;
}

void Tiler::retile() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    for (const auto& [id, managed] : windows)
        if (!managed->hidden) managed->target.reset();
    displays = Display::current();
    scanAll({rescanDelay});
    relayout(true);
}

void Tiler::normalize() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    scanAll({rescanDelay});
    if (hasSpace(currentSpace))
        for (auto& [uuid, layout] : spaces[static_cast<size_t>(currentSpace)]) {
            layout.balance();
            for (uint32_t id : layout.windows()) {
                auto managed = window(id);
                if (!managed) continue;
                if (!managed->hidden) managed->target.reset();
                if (managed->resizable) limits.erase(id);
            }
        }
    relayout(true);
    persist();
    if (auto focused = focusedID()) showRing(*focused);
}

}  // namespace corvalen
