#pragma once

// Screenshots of single windows and the Screen Recording permission that they need.
// The windows are the simulated desktop's; a screenshot draws the window as the
// screen renderer does. Completions run on the capture service's own queues, never
// on the caller's thread. Tests control the permission and the failures through
// Controls/ScreenCapture.h.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Geometry.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Image.h"

namespace corvalen {

// Whether the user allows this application to record the screen.
bool CGPreflightScreenCaptureAccess();
// Asks the system to prompt the user for the permission; answers whether it is
// allowed now (a choice made in the prompt counts only from the next launch on).
bool CGRequestScreenCaptureAccess();

// The errors of the capture service.
inline constexpr const char* SCStreamErrorDomain = "com.apple.ScreenCaptureKit.SCStreamErrorDomain";
inline constexpr int64_t SCStreamErrorUserDeclined = -3801;
inline constexpr int64_t SCStreamErrorFailedToStart = -3802;

// One window that can be captured.
struct SCWindow {
    uint32_t windowID = 0;
    // Global top-left coordinates, in points.
    CGRect frame = {};
    std::optional<std::string> title = std::nullopt;
    int32_t owningProcessID = 0;
    int windowLayer = 0;
    bool isOnScreen = false;
};

struct SCShareableContent {
    // Front to back.
    std::vector<SCWindow> windows;

    using CompletionHandler = std::function<void(std::optional<SCShareableContent>, std::optional<NSError>)>;
    // The windows that can be captured now; an error without the permission.
    static void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                    CompletionHandler completionHandler);
};

// What a capture shows: here always one window by itself, wherever it is.
class SCContentFilter {
public:
    explicit SCContentFilter(SCWindow desktopIndependentWindow)
        : window_(std::move(desktopIndependentWindow)) {}
    const SCWindow& window() const { return window_; }

private:
    SCWindow window_;
};

struct SCStreamConfiguration {
    // The picture's size in pixels; 0 takes the content's size in points.
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    // Leaves the window's shadow out of a single-window picture.
    bool ignoreShadowsSingleWindow = false;
};

struct SCScreenshotManager {
    using CompletionHandler = std::function<void(CGImageRef, std::optional<NSError>)>;
    // One picture of the filter's content at the configured size; an error when the
    // window is gone or the permission is missing.
    static void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                             CompletionHandler completionHandler);
};

}  // namespace corvalen
