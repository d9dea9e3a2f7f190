/*
 * Captures scaled pictures of chosen windows through ScreenCaptureKit. capture runs on the main
 * queue and checks the Screen Recording permission; without it, askOnce asks the system at most
 * once, as recorded in user defaults, and nothing is captured. With it, the shareable content is
 * listed and captureWindows starts one capture per wanted window. Each answer is stored under a
 * lock in a shared Pictures, and a dispatch group hands the gathered map to the completion on the
 * main queue once every capture has answered.
 */
#include "CorvalenWM/Snapshotter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchPrecondition.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Locks.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"

namespace corvalen {

namespace {

// The pictures of one call, written by captures that answer concurrently.
struct Pictures {
    NSLock lock;
    std::map<uint32_t, CGImageRef> byWindow;
};

void askOnce() {
    const UserDefaults defaults = UserDefaults::standard();
    if (defaults.boolForKey(Snapshotter::askedKey)) return;
    // The flag is set before the request is made, so the request is not repeated even when it
    // shows no prompt.
    defaults.set(true, Snapshotter::askedKey);
    DispatchQueue::global(DispatchQoS::utility).async([] { CGRequestScreenCaptureAccess(); });
}

SCStreamConfiguration configuration(const SCWindow& window) {
    const CGSize size = Snapshotter::pictureSize(window.frame.size);
    return {.width = static_cast<int>(size.width),
            .height = static_cast<int>(size.height),
            .showsCursor = false,
            .ignoreShadowsSingleWindow = true};
}

void captureWindows(const SCShareableContent& content, const std::set<uint32_t>& wanted,
                    Snapshotter::Completion completion) {
    auto pictures = std::make_shared<Pictures>();
    const DispatchGroup group;
    for (const SCWindow& window : content.windows) {
        // Ids with no listed window simply get no picture.
        if (!wanted.contains(window.windowID)) continue;
        group.enter();
        SCScreenshotManager::captureImage(
            SCContentFilter(window), configuration(window),
            [pictures, group, id = window.windowID](CGImageRef image, std::optional<NSError>) {
                // A failed capture adds no entry but still leaves the group, so the completion is
                // not held up.
                if (image) pictures->lock.withLock([&] { pictures->byWindow[id] = std::move(image); });
                group.leave();
            });
    }
    // When no wanted window is listed, the group is already empty and the completion runs with an
    // empty map.
    group.notify(DispatchQueue::main(), [pictures, completion = std::move(completion)] {
        completion(pictures->lock.withLock([&] { return pictures->byWindow; }));
    });
}

}  // namespace

CGSize Snapshotter::pictureSize(CGSize frame) {
    // Example: a 1040×800 frame gives scale 0.5 and a 520×400 picture. A 300-wide frame keeps
    // scale 1, and a 100×40000 frame gets its height clamped to 16384.
    const double scale = frame.width >= 1 ? std::min(maximumWidth / frame.width, 1.0) : 1;
    // Cut toward zero, as an integer conversion does; a side that is no size gives 1.
    auto pixels = [](double points) { return points >= 1 ? std::trunc(std::min(points, largestSide)) : 1.0; };
    return {pixels(scale * frame.width), pixels(scale * frame.height)};
}

void Snapshotter::capture(const std::vector<uint32_t>& ids, Completion completion) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    // Without the permission, the completion is dropped and never runs.
    if (!CGPreflightScreenCaptureAccess()) return askOnce();
    SCShareableContent::getShareableContent(
        false, false,
        [wanted = std::set<uint32_t>(ids.begin(), ids.end()), completion = std::move(completion)](
            std::optional<SCShareableContent> content, std::optional<NSError>) {
            // When the content can't be listed, the completion never runs.
            if (content) captureWindows(*content, wanted, completion);
        });
}

}  // namespace corvalen
