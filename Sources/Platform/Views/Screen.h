#pragma once

// The screens as the application's windows see them: frames in the platform's
// bottom-left screen space, whose origin is the lower-left corner of the first
// screen. The simulated desktop sets the list; the first screen is the primary one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "CorvalenCore/Geometry.h"

namespace corvalen {

class NSScreen {
public:
    // One entry of a screen's device description: a number or a text.
    using DescriptionValue = std::variant<int64_t, double, std::string>;

    NSScreen(uint32_t displayID, std::string localizedName, CGRect frame, CGRect visibleFrame,
             double backingScaleFactor = 2);

    CGRect frame() const { return frame_; }
    CGRect visibleFrame() const { return visibleFrame_; }
    const std::string& localizedName() const { return localizedName_; }
    double backingScaleFactor() const { return backingScaleFactor_; }
    // Holds the display identifier under "NSScreenNumber".
    const std::map<std::string, DescriptionValue>& deviceDescription() const { return deviceDescription_; }
    std::map<std::string, DescriptionValue>& deviceDescription() { return deviceDescription_; }

    // The attached screens, the primary one first.
    static std::vector<std::shared_ptr<NSScreen>> screens();
    // The screen the user is working on: the first screen in the stand-in; none when
    // there is no screen.
    static std::shared_ptr<NSScreen> main();
    // Replaces the list (the simulated desktop does, and so do tests).
    static void setScreens(std::vector<std::shared_ptr<NSScreen>> screens);

    // A screen from its full and visible frames in top-left global coordinates (the
    // desktop's), given the height of the primary screen's full frame.
    static std::shared_ptr<NSScreen> fromTopLeft(uint32_t displayID, std::string name, CGRect frame,
                                                 CGRect visible, double primaryHeight);

private:
    CGRect frame_;
    CGRect visibleFrame_;
    std::string localizedName_;
    double backingScaleFactor_;
    std::map<std::string, DescriptionValue> deviceDescription_;
};

}  // namespace corvalen
