// The mouse gestures of the hotkey tap: stretching a centred window about its centre
// (Option added to the drag's events, which the window server reads as a symmetric
// resize), and dragging an arrangement's corners and outer edges (the press, drags and
// release swallowed and reported to the tiler instead). Hotkey thread.

#include <array>
#include <cmath>

#include "CorvalenCore/Shortcuts.h"
#include "CorvalenWM/HotkeyTap.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/WindowServer/WindowServer.h"

namespace corvalen {

namespace {

using Side = Layout::Handle::Side;

void addOption(CGEventRef event) { CGEventSetFlags(event, CGEventGetFlags(event) | Shortcuts::optionMask); }

// Whether the corner square at (x, y) of `frame` holds the point, and which sides it moves.
std::optional<Layout::Handle> corner(CGPoint point, const CGRect& frame, CGFloat x, CGFloat y) {
    // Exact comparisons: a frame of no width takes its corners as the low side.
    const bool left = x == frame.minX(), top = y == frame.minY();
    CGFloat reachX = left ? HotkeyTap::reachOutside : HotkeyTap::cornerReachInside;
    CGFloat reachY = top ? HotkeyTap::reachOutside : HotkeyTap::cornerReachInside;
    CGRect square{x - reachX, y - reachY, HotkeyTap::cornerSize, HotkeyTap::cornerSize};
    if (!square.contains(point)) return std::nullopt;
    return Layout::Handle{left ? Side::low : Side::high, top ? Side::low : Side::high};
}

std::optional<Layout::Handle> handleOf(CGPoint point, const ArrangedWindow& window) {
    const CGRect& f = window.frame;
    for (auto [x, y] : std::array<std::pair<CGFloat, CGFloat>, 4>{
             {{f.minX(), f.minY()}, {f.maxX(), f.minY()}, {f.minX(), f.maxY()}, {f.maxX(), f.maxY()}}})
        if (auto handle = corner(point, f, x, y)) return handle;

    const CGRect g = f.insetBy(HotkeyTap::edgeInset, HotkeyTap::edgeInset);
    const CGFloat thick = HotkeyTap::edgeThickness, outside = HotkeyTap::reachOutside;
    const CGFloat inside = thick - outside;
    struct Strip {
        bool outer;
        CGRect area;
        Layout::Handle handle;
    };
    const std::array<Strip, 4> strips{{
        {window.outerLeft, {f.minX() - outside, g.minY(), thick, g.height()}, {Side::low, std::nullopt}},
        {window.outerRight, {f.maxX() - inside, g.minY(), thick, g.height()}, {Side::high, std::nullopt}},
        {window.outerTop, {g.minX(), f.minY() - outside, g.width(), thick}, {std::nullopt, Side::low}},
        {window.outerBottom, {g.minX(), f.maxY() - inside, g.width(), thick}, {std::nullopt, Side::high}},
    }};
    for (const Strip& strip : strips)
        if (strip.outer && strip.area.contains(point)) return strip.handle;
    return std::nullopt;
}

}  // namespace

std::optional<HotkeyTap::Hit> HotkeyTap::arrangementHandle(CGPoint point,
                                                           const std::vector<ArrangedWindow>& windows) {
    for (const ArrangedWindow& window : windows)
        if (auto handle = handleOf(point, window)) return Hit{window.id, *handle};
    return std::nullopt;
}

std::optional<CGRect> HotkeyTap::windowBounds(uint32_t id) {
    CFTypeRef descriptions =
        CGWindowListCreateDescriptionFromArray(CFTypeRef::Array{CFTypeRef(uint64_t{id})});
    const CFTypeRef::Array* list = descriptions.array();
    if (!list || list->empty()) return std::nullopt;
    CGRect bounds;
    if (!CGRectMakeWithDictionaryRepresentation(list->front()[kCGWindowBounds], &bounds)) return std::nullopt;
    return bounds;
}

CGEventRef HotkeyTap::mouseDown(CGEventRef event) {
    // Every press starts from idle, so a drag whose release was never seen ends here.
    stretching = false;
    arrangementDragging = false;
    maybeStretching.reset();
    struct Lists {
        bool enabled;
        std::vector<CenteredWindow> centered;
        std::vector<ArrangedWindow> arranged;
    };
    const Lists copy = state.withLock([](const State& shared) {
        return Lists{shared.enabled, shared.centered, shared.arranged};
    });
    if (!copy.enabled || (CGEventGetFlags(event) & Shortcuts::modifiersMask)) return event;
    const CGPoint point = CGEventGetLocation(event);

    // Just outside a centred window: its resize border.
    for (const CenteredWindow& window : copy.centered) {
        if (window.frame.insetBy(-borderBand, -borderBand).contains(point) && !window.frame.contains(point)) {
            stretching = true;
            addOption(event);
            return event;
        }
    }
    // Just inside: a resize only if the window's size changes as the pointer moves.
    for (const CenteredWindow& window : copy.centered) {
        if (!window.frame.contains(point) || window.frame.insetBy(borderBand, borderBand).contains(point))
            continue;
        auto bounds = windowBounds(window.id);
        if (!bounds) break;
        maybeStretching = MaybeStretching{window.id, bounds->size, point};
        return event;
    }
    auto hit = arrangementHandle(point, copy.arranged);
    if (!hit || !onArrangementDrag) return event;
    arrangementDragging = true;
    sendDrag(ArrangementDragEvent::began(hit->id, hit->handle));
    return nullptr;
}

CGEventRef HotkeyTap::mouseDragged(CGEventRef event) {
    const CGPoint point = CGEventGetLocation(event);
    if (arrangementDragging && onArrangementDrag) {
        sendDrag(ArrangementDragEvent::moved(point));
        return nullptr;
    }
    if (maybeStretching) {
        auto bounds = windowBounds(maybeStretching->id);
        const CGSize& before = maybeStretching->size;
        if (bounds && (std::abs(bounds->width() - before.width) > sizeTolerance ||
                       std::abs(bounds->height() - before.height) > sizeTolerance)) {
            stretching = true;
            maybeStretching.reset();
        } else if (std::hypot(point.x - maybeStretching->at.x, point.y - maybeStretching->at.y) >
                   giveUpDistance) {
            maybeStretching.reset();
        }
    }
    if (stretching) addOption(event);
    return event;
}

CGEventRef HotkeyTap::mouseUp(CGEventRef event) {
    if (arrangementDragging && onArrangementDrag) {
        arrangementDragging = false;
        sendDrag(ArrangementDragEvent::ended(CGEventGetLocation(event)));
        return nullptr;
    }
    if (stretching) addOption(event);
    stretching = false;
    maybeStretching.reset();
    return event;
}

void HotkeyTap::sendDrag(const ArrangementDragEvent& event) const {
    DispatchQueue::main().async([onDrag = onArrangementDrag, event] { onDrag(event); });
}

}  // namespace corvalen
