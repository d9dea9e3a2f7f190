/*
 * Simulates screen capture over two shared states. Permission checks and request counts read the
 * installed capture state under its mutex, while window lists and pictures come from the locked
 * desktop state. getShareableContent counts the request at once, then on its own queue answers an
 * error or the windows in the desktop's z order. captureImage records the request with its
 * resolved pixel size at once, then, after any delay set for that window, checks the permission
 * and the failure again on a global queue. It draws the still-open window with the screen renderer
 * and resamples it to that size.
 */
#include "Platform/ScreenCapture/ScreenCaptureKit.h"

#include <algorithm>
#include <cmath>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Desktop/SceneWindow.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Rendering/ScreenRenderer.h"
#include "Platform/ScreenCapture/CaptureState.h"

namespace corvalen {

namespace {

// The shared pointer that callers capture keeps this instance alive for queued work, even if
// another state is installed before that work runs.
std::shared_ptr<capture::State> service() { return InstalledState<capture::State>::current(); }

const DispatchQueue& contentQueue() {
    // A function-local static, so the queue is created once, on first use.
    static const DispatchQueue queue("com.apple.screencapturekit.content", DispatchQoS::userInitiated);
    return queue;
}

NSError declined() {
    return {SCStreamErrorDomain, SCStreamErrorUserDeclined,
            "The user declined TCCs for application, window, display capture"};
}

NSError failedToStart(std::string description) {
    return {SCStreamErrorDomain, SCStreamErrorFailedToStart, std::move(description)};
}

// A window is skipped when it is closed, when only on-screen windows are wanted and it is off
// screen, or when desktop windows are excluded and its layer is negative.
std::vector<SCWindow> listedWindows(bool excludingDesktopWindows, bool onScreenWindowsOnly) {
    desktop::Locked locked;
    desktop::State& s = *locked;
    std::vector<SCWindow> windows;
    for (uint64_t serial : s.zOrder) {
        // Every serial in zOrder must name an entry in windows, or at() throws.
        const desktop::Window& window = s.windows.at(serial);
        const bool onScreen = s.isOnScreen(window);
        if (!window.open || (onScreenWindowsOnly && !onScreen)) continue;
        if (excludingDesktopWindows && window.setup.layer < 0) continue;
        windows.push_back({.windowID = window.number,
                           .frame = window.setup.frame,
                           .title = window.setup.title,
                           .owningProcessID = window.pid,
                           .windowLayer = window.setup.layer,
                           .isOnScreen = onScreen});
    }
    return windows;
}

// The window as the renderer draws it, if it is still open.
std::optional<ScreenScene::Window> drawable(uint32_t number) {
    // The desktop lock is held while the scene window is built, so the frame and the open flag
    // belong to the same moment.
    desktop::Locked locked;
    desktop::State& s = *locked;
    const desktop::Window* window = s.windowNumbered(number);
    if (!window || !window->open) return std::nullopt;
    return desktop::sceneWindow(s, *window);
}

// A positive configured size wins; otherwise the points are rounded up, with at least 1 pixel. For
// example, 0 and 99.2 points give 100; 0 and 0 points give 1.
int pixelCount(int configured, double points) {
    if (configured > 0) return configured;
    return std::max(1, static_cast<int>(std::ceil(points)));
}

// The window drawn to fill exactly width x height pixels.
CGImageRef picture(const ScreenScene::Window& window, int width, int height) {
    // Frames are clamped to 1 point so the division cannot be by zero. The larger ratio is used so
    // that the drawing covers the target in both directions: a 200x100 window asked for at 400x100
    // renders at scale 2, and every other row is then taken.
    const double across = std::max(window.frame.width(), 1.0), down = std::max(window.frame.height(), 1.0);
    CGImageRef drawn = ScreenRenderer::renderWindow(window, std::max(width / across, height / down));
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Nearest-neighbour sampling: the source row is y * drawnHeight / height, computed in 64
        // bits so large sizes do not overflow, then clamped to the last row.
        const int from =
            std::min(drawn->height() - 1, static_cast<int>(int64_t{y} * drawn->height() / height));
        for (int x = 0; x < width; ++x) {
            const int column =
                std::min(drawn->width() - 1, static_cast<int>(int64_t{x} * drawn->width() / width));
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                drawn->pixels()[static_cast<size_t>(from) * static_cast<size_t>(drawn->width()) +
                                static_cast<size_t>(column)];
        }
    }
    return std::make_shared<const CGImage>(width, height, std::move(pixels));
}

}  // namespace

// Reads the permission only; nothing here changes it.
bool CGPreflightScreenCaptureAccess() {
    auto state = service();
    std::lock_guard lock(state->mutex);
    return state->allowed;
}

bool CGRequestScreenCaptureAccess() {
    auto state = service();
    std::lock_guard lock(state->mutex);
    // The request is counted, but the answer is still the current permission, which nothing here
    // grants.
    ++state->accessRequests;
    return state->allowed;
}

void SCShareableContent::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                             CompletionHandler completionHandler) {
    auto state = service();
    {
        std::lock_guard lock(state->mutex);
        // Counted before the work is queued, so the count is visible as soon as the call returns.
        ++state->contentRequests;
    }
    contentQueue().async([state, excludingDesktopWindows, onScreenWindowsOnly,
                          completionHandler = std::move(completionHandler)] {
        std::optional<NSError> error;
        {
            // A missing permission wins over a configured failure. The lock is released before
            // listedWindows takes the desktop lock, so the two are never held together.
            std::lock_guard lock(state->mutex);
            if (!state->allowed)
                error = declined();
            else if (state->contentFailure)
                error = failedToStart(*state->contentFailure);
        }
        // Both answers run on the content queue, never on the caller's thread.
        if (error) return completionHandler(std::nullopt, error);
        completionHandler(SCShareableContent{listedWindows(excludingDesktopWindows, onScreenWindowsOnly)},
                          std::nullopt);
    });
}

void SCScreenshotManager::captureImage(const SCContentFilter& filter,
                                       const SCStreamConfiguration& configuration,
                                       CompletionHandler completionHandler) {
    auto state = service();
    const SCWindow& window = filter.window();
    // The size comes from the window as the filter recorded it, not from its current frame.
    const int width = pixelCount(configuration.width, window.frame.width());
    const int height = pixelCount(configuration.height, window.frame.height());
    double delay = 0;
    {
        std::lock_guard lock(state->mutex);
        // Every request is recorded at call time, including ones that will fail later.
        state->captures.push_back({.window = window.windowID,
                                   .width = width,
                                   .height = height,
                                   .showsCursor = configuration.showsCursor,
                                   .ignoresShadow = configuration.ignoreShadowsSingleWindow});
        if (auto found = state->delays.find(window.windowID); found != state->delays.end())
            delay = found->second;
    }
    // With no delay set, the work is queued at once.
    DispatchQueue::global(DispatchQoS::userInitiated)
        .asyncAfter(DispatchTime::now() + delay, [state, id = window.windowID, width, height,
                                                  completionHandler = std::move(completionHandler)] {
            bool fails = false;
            {
                std::lock_guard lock(state->mutex);
                // Checked when the work runs, so a permission withdrawn or a failure set during
                // the delay still applies.
                fails = !state->allowed || state->failingWindows.contains(id);
            }
            // The window is looked up again at this moment; one closed in the meantime gives the
            // error.
            auto shown = fails ? std::nullopt : drawable(id);
            if (!shown) return completionHandler(nullptr, failedToStart("The window could not be captured"));
            completionHandler(picture(*shown, width, height), std::nullopt);
        });
}

}  // namespace corvalen
