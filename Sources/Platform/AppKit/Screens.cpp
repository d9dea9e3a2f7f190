#include "Platform/AppKit/Screens.h"

#include <algorithm>
#include <mutex>

#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"
#include "Platform/Views/Window.h"

namespace corvalen {

std::vector<NSScreen> NSScreen::screens() {
    desktop::State& s = Desktop::current().state();
    std::lock_guard lock(s.mutex);
    std::vector<NSScreen> screens;
    for (const desktop::Display& display : s.displays) {
        CFTypeRef::Dictionary description{{"NSDeviceIsScreen", "YES"}};
        if (display.screenNumber) description["NSScreenNumber"] = display.screenNumber;
        screens.push_back(NSScreen(display.frame, display.visibleFrame, display.name, description));
    }
    return screens;
}

std::optional<NSScreen> NSScreen::main() {
    std::vector<NSScreen> all = screens();
    if (all.empty()) return std::nullopt;
    const NSWindow* key = NSWindow::keyWindow();
    if (!key) return all.front();
    auto area = [&](const NSScreen& screen) {
        const CGRect shared = screen.frame().intersection(key->frame());
        return shared.isNull() ? 0.0 : shared.width() * shared.height();
    };
    auto best = std::max_element(all.begin(), all.end(),
                                 [&](const NSScreen& a, const NSScreen& b) { return area(a) < area(b); });
    return area(*best) > 0 ? *best : all.front();
}

}  // namespace corvalen
