#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CorvalenCore/Placeholder.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// A shown window already this close to its tile in every component gets no move.
constexpr CGFloat reachedTolerance = 0.5;
// A window whose settled size is this close to its target kept the size it was asked.
constexpr CGFloat keptSizeTolerance = 2.0;
constexpr double parkSettle = 0.4;
constexpr double arrivingSettle = 0.15;
constexpr double placeSettle = 0.5;

struct Choice {
    Animator::Kind kind;
    double settle;
};

bool keptSize(const ManagedWindow& window) {
    if (!window.target || !window.settledSize) return true;
    return std::abs(window.settledSize->width - window.target->width()) <= keptSizeTolerance &&
           std::abs(window.settledSize->height - window.target->height()) <= keptSizeTolerance;
}

// The first row that holds wins; the Reduce Motion setting is read only when its row is reached.
Choice moveKind(bool arriving, bool wasParked, bool animated, bool learned, bool kept) {
    if (arriving) return {wasParked ? Animator::Kind::reveal : Animator::Kind::snap, arrivingSettle};
    if (wasParked) return {Animator::Kind::reveal, placeSettle};
    if (!animated || NSWorkspace::shared().accessibilityDisplayShouldReduceMotion())
        return {Animator::Kind::snap, placeSettle};
    if (learned) return {Animator::Kind::slide, placeSettle};
    return {kept ? Animator::Kind::animate : Animator::Kind::snap, placeSettle};
}

// Whether both lists name the same displays, in any order.
bool sameUUIDs(const std::vector<Display>& some, const std::vector<Display>& others) {
    auto within = [](const std::vector<Display>& list, const Display& display) {
        return std::any_of(list.begin(), list.end(),
                           [&display](const Display& candidate) { return candidate.uuid == display.uuid; });
    };
    return std::all_of(some.begin(), some.end(), [&](const Display& one) { return within(others, one); }) &&
           std::all_of(others.begin(), others.end(), [&](const Display& one) { return within(some, one); });
}

// What one relayout pass needs of the tiler's moment, read once.
struct Pass {
    double now;
    CGPoint parkingSpot;
    std::vector<Animator::Move> moves = {};
};

}  // namespace

void Tiler::relayout(bool animated) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Displays added or removed are left to the debounced display refresh; moved or
    // resized ones take effect now.
    std::vector<Display> fresh = Display::current();
    if (sameUUIDs(fresh, displays)) displays = std::move(fresh);

    Pass pass{CACurrentMediaTime(), Display::hidingSpot(displays)};
    pass.moves.reserve(windows.size());
    std::vector<Display> active = activeDisplays();

    auto awaited = [this](uint32_t id) -> std::shared_ptr<PlaceholderTile> {
        for (const auto& entry : expected)
            if (entry->id == id) return entry->tile;
        return nullptr;
    };
    // A placeholder tile out of view is hidden but kept, to come back on return.
    auto ordersOut = [&](uint32_t id) {
        auto tile = awaited(id);
        if (tile && tile->shown() && !tile->gone()) tile->panel()->orderOut();
    };
    auto park = [&](uint32_t id) {
        auto managed = window(id);
        if (!managed) {
            if (Placeholder::isPlaceholder(id)) ordersOut(id);
            return;
        }
        if (managed->hidden) return;
        CGRect parked{pass.parkingSpot, managed->targetOrFrame().size};
        managed->target = parked;
        parkedOnArrival.erase(id);  // a target of its own now
        sentOnArrival.erase(id);
        managed->hidden = true;
        settlingUntil[id] = pass.now + parkSettle;
        pass.moves.push_back({managed->handle, parked, parked, Animator::Kind::positionOnly});
    };
    auto show = [&](const Layout& layout, const Display& display) {
        std::vector<uint32_t> shelved = layout.shelved();
        auto onShelf = [&shelved](uint32_t id) {
            return std::find(shelved.begin(), shelved.end(), id) != shelved.end();
        };
        for (const auto& [id, tile] : layout.frames(display.visible, gap, limits)) {
            if (Placeholder::isPlaceholder(id)) {
                if (onShelf(id))
                    ordersOut(id);
                else if (auto placeholder = awaited(id))
                    placeholder->show(tile, animated);
                continue;
            }
            auto managed = window(id);
            if (!managed) continue;
            if (onShelf(id)) {
                if (managed->hidden) continue;
                if (managed->target) shelfOrigins[id] = *managed->target;
                park(id);
                continue;
            }
            if (!managed->hidden && managed->target && isClose(*managed->target, tile, reachedTolerance))
                continue;
            bool wasParked = managed->hidden, kept = keptSize(*managed);
            CGRect from = wasParked ? tile : kept ? managed->targetOrFrame() : managed->frame;
            Choice choice = moveKind(arriving.contains(id), wasParked, animated, limits.contains(id), kept);
            // Until its move lands it stands where it was parked: should the move be given
            // up (a tab taking over its tile), it is known to be out of sight, and comes
            // back when tiling stops.
            if (wasParked && managed->target) managed->frame.origin = managed->target->origin;
            managed->target = tile;
            managed->hidden = false;
            parkedOnArrival.erase(id);  // a target of its own now
            sentOnArrival.erase(id);
            settlingUntil[id] = pass.now + choice.settle;
            pass.moves.push_back({managed->handle, from, tile, choice.kind});
        }
    };

    for (size_t space = 0; space < spaces.size(); ++space)
        for (const auto& [uuid, layout] : spaces[space]) {
            auto display = std::find_if(active.begin(), active.end(),
                                        [&uuid](const Display& candidate) { return candidate.uuid == uuid; });
            if (static_cast<int>(space) == currentSpace && display != active.end())
                show(layout, *display);
            else
                for (const Column& column : layout.columns)
                    for (uint32_t id : column.windows) park(id);
        }

    arriving.clear();
    animator->run(std::move(pass.moves));
    updateShelf();
    if (onChange) onChange();
}

void Tiler::focusNearest(CGRect to, std::optional<uint32_t> excluding, std::optional<uint32_t> preferring) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    WindowFrames frames = visibleFrames();
    if (excluding) frames.erase(*excluding);
    std::optional<uint32_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [id, frame] : frames) {
        double distance = std::hypot(frame.midX() - to.midX(), frame.midY() - to.midY());
        if (distance < best) {
            best = distance;
            nearest = id;
        }
    }
    std::optional<uint32_t> chosen = preferring && frames.contains(*preferring) ? preferring : nearest;
    if (!chosen) {
        focusDesktop();
        return;
    }
    activate(*chosen);
    showRing(*chosen);
}

}  // namespace corvalen
