/*
 * Builds the tiler's list of attached displays from the screen list on the main thread, with
 * frames turned into top-left global coordinates measured from the first screen's top. It also
 * answers geometric questions about frames against such a list: where a window can be parked out
 * of sight, whether a frame shows enough to count as seen, and whether two frames nearly match.
 */
#include "CorvalenWM/Displays.h"

#include <algorithm>
#include <cmath>

#include "Platform/AppKit/Screens.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/WindowServer/WindowServer.h"

namespace corvalen {

namespace {

// What a display may show of a window, across or down, that still leaves it out of sight.
constexpr CGFloat sliver = 40;

std::string uuidText(uint32_t id) {
    CFTypeRef uuid = CGDisplayCreateUUIDFromDisplayID(id);
    // A display with no UUID still gets a distinct text built from its number, such as
    // "display-3".
    return uuid ? CFUUIDCreateString(uuid) : "display-" + std::to_string(id);
}

}  // namespace

std::vector<Display> Display::current() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    std::vector<NSScreen> screens = NSScreen::screens();
    if (screens.empty()) return {};
    // AppKit frames grow upward from the first screen's bottom-left corner; flipping against that
    // screen's height puts its top edge at y = 0.
    CGFloat height = screens.front().frame().height();
    std::vector<Display> displays;
    for (size_t index = 0; index < screens.size(); ++index) {
        const NSScreen& screen = screens[index];
        auto id = displayID(screen);
        // Screens without a display number are skipped, but isMain still follows the screen's
        // index, so if the first screen is skipped, no display is main.
        if (!id) continue;
        displays.push_back({.id = *id,
                            .uuid = uuidText(*id),
                            .name = screen.localizedName(),
                            .frame = flipped(screen.frame(), height),
                            .visible = flipped(screen.visibleFrame(), height),
                            .isMain = index == 0});
    }
    return displays;
}

CGPoint Display::hidingSpot(const std::vector<Display>& displays) {
    if (displays.empty()) return {10000, 10000};
    const Display* best = &displays.front();
    for (const Display& display : displays) {
        CGFloat right = display.frame.maxX(), bestRight = best->frame.maxX();
        // Picks the display reaching furthest right, with ties going to the one reaching lowest.
        if (right > bestRight || (right == bestRight && display.frame.maxY() > best->frame.maxY()))
            best = &display;
    }
    // The point lies just inside the bottom-right corner, so a window whose top-left is moved
    // there still starts on a display while nearly all of it lies past the edge.
    return {best->frame.maxX() - 1, best->frame.maxY() - 1};
}

bool inSight(const CGRect& frame, const std::vector<Display>& displays) {
    return std::any_of(displays.begin(), displays.end(), [&frame](const Display& display) {
        CGRect seen = display.frame.intersection(frame);
        // The overlap must be wider and taller than sliver, or cover the frame's whole width or
        // height. For example, a 300×200 window showing 40×200 is out of sight, 41×200 is in
        // sight, and a 30-wide window fully shown across passes the width test.
        return !seen.isNull() && (seen.width() > sliver || seen.width() >= frame.width()) &&
               (seen.height() > sliver || seen.height() >= frame.height());
    });
}

std::optional<uint32_t> displayID(const NSScreen& screen) {
    const CFTypeRef& number = screen.deviceDescription()["NSScreenNumber"];
    // The description may hold any type under that key, so anything but a CFNumber gives no ID.
    if (CFGetTypeID(number) != CFNumberGetTypeID()) return std::nullopt;
    return number.integer<uint32_t>();
}

CGRect flipped(const CGRect& rect, CGFloat height) {
    // With height 1080, a rect at y 0 with height 100 (the bottom of the first screen) becomes y
    // 980.
    return {rect.minX(), height - rect.maxY(), rect.width(), rect.height()};
}

bool isClose(const CGRect& rect, const CGRect& other, CGFloat tolerance) {
    for (CGFloat difference : {rect.minX() - other.minX(), rect.minY() - other.minY(),
                               rect.width() - other.width(), rect.height() - other.height()})
        if (!(std::abs(difference) <= tolerance)) return false;
    return true;
}

}  // namespace corvalen
