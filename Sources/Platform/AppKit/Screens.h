#pragma once

// The screens, as the platform lists them: the first is the primary display, whose
// lower-left corner is the origin of the bottom-left screen coordinates used here.
// Each call of screens() reads the arrangement afresh. A change of the arrangement (a
// display plugged in, unplugged or moved, a visible frame that changed with the Dock
// or the menu bar) is posted to the default notification center, often more than once.

#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Foundation/CFType.h"

namespace corvalen {

inline constexpr const char* NSApplicationDidChangeScreenParametersNotification =
    "NSApplicationDidChangeScreenParametersNotification";

class NSScreen {
public:
    static std::vector<NSScreen> screens();
    // The screen of the key window, else the primary one; none without screens.
    static std::optional<NSScreen> main();

    CGRect frame() const { return frame_; }
    CGRect visibleFrame() const { return visibleFrame_; }
    const std::string& localizedName() const { return name_; }
    // Pixels per point; every simulated display is a Retina display.
    double backingScaleFactor() const { return 2; }
    // Holds "NSScreenNumber", the display's identifier, among others.
    const CFTypeRef& deviceDescription() const { return description_; }

private:
    NSScreen(CGRect frame, CGRect visibleFrame, std::string name, CFTypeRef description)
        : frame_(frame),
          visibleFrame_(visibleFrame),
          name_(std::move(name)),
          description_(std::move(description)) {}
    CGRect frame_;
    CGRect visibleFrame_;
    std::string name_;
    CFTypeRef description_;
};

}  // namespace corvalen
