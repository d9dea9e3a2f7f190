/*
 * Keeps one process-wide list of screens and builds screens from top-left desktop coordinates.
 * setScreens replaces the list, screens returns a copy of it, and main returns its first entry.
 * Nothing here sorts, checks or deduplicates the entries, so whoever sets the list decides which
 * screen is primary.
 */
#include "Platform/Views/Screen.h"

namespace corvalen {

namespace {
// A function-local static, so the list exists on first use whatever the order of static
// initialisation.
std::vector<std::shared_ptr<NSScreen>>& attached() {
    static std::vector<std::shared_ptr<NSScreen>> screens;
    return screens;
}

// Mirrors the rect about the primary screen's height. With height 900, a rect at top-left y 0 that
// is 25 tall ends at maxY 25 and becomes y 875.
CGRect flipped(CGRect rect, double primaryHeight) {
    return {rect.minX(), primaryHeight - rect.maxY(), rect.width(), rect.height()};
}
}  // namespace

NSScreen::NSScreen(uint32_t displayID, std::string localizedName, CGRect frame, CGRect visibleFrame,
                   double backingScaleFactor)
    : frame_(frame),
      visibleFrame_(visibleFrame),
      localizedName_(std::move(localizedName)),
      backingScaleFactor_(backingScaleFactor) {
    deviceDescription_["NSScreenNumber"] = static_cast<int64_t>(displayID);
}

std::vector<std::shared_ptr<NSScreen>> NSScreen::screens() { return attached(); }

// Null while no screen has been set.
std::shared_ptr<NSScreen> NSScreen::main() { return attached().empty() ? nullptr : attached().front(); }

void NSScreen::setScreens(std::vector<std::shared_ptr<NSScreen>> screens) { attached() = std::move(screens); }

std::shared_ptr<NSScreen> NSScreen::fromTopLeft(uint32_t displayID, std::string name, CGRect frame,
                                                CGRect visible, double primaryHeight) {
    return std::make_shared<NSScreen>(displayID, std::move(name), flipped(frame, primaryHeight),
                                      flipped(visible, primaryHeight));
}

}  // namespace corvalen
