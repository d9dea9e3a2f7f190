#include "Platform/AppKit/Screens.h"

#include <mutex>

#include "Platform/Controls/Desktop.h"
#include "Platform/Desktop/DesktopState.h"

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

}  // namespace corvalen
