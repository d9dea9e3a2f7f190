#include "CorvalenWM/Tiler.h"

#include <algorithm>
#include <array>

#include "CorvalenCore/Dialogs.h"
#include "CorvalenWM/AX.h"

// A dialog is moved once in its life, to the middle of the visible area of the display
// under it; after that, where it goes is the user's business.

namespace corvalen {

namespace {

// When a dialog that is not showing yet is looked for again, in seconds after it was read.
constexpr std::array<double, 7> showingTries = {0.02, 0.05, 0.1, 0.25, 0.5, 1.0, 2.0};
constexpr double watchEnds = 2.1;

}  // namespace

void Tiler::center(const AXUIElement& element, CGRect frame, const std::shared_ptr<AppHandle>& app) {
    CGPoint middle{frame.midX(), frame.midY()};
    auto display = std::find_if(displays.begin(), displays.end(), [&middle](const Display& candidate) {
        return candidate.frame.contains(middle);
    });
    if (display == displays.end())
        display = std::find_if(displays.begin(), displays.end(),
                               [](const Display& candidate) { return candidate.isMain; });
    if (display == displays.end()) return;
    CGPoint origin = Dialogs::centeredOrigin(frame.size, display->visible);
    app->queue.async([element, origin] { ax::writePosition(element, origin); });
}

void Tiler::centerOnceShown(const WindowInfo& info, const std::shared_ptr<AppHandle>& app) {
    const uint32_t id = info.id;
    if (!dialogsAwaitingScreen.insert(id).second) return;  // already watched
    // Centred ahead of showing, so that it does not flash where the application put it.
    if (preCentered.insert(id).second) center(info.element, info.frame, app);
    for (double delay : showingTries)
        later(delay, [id, frame = info.frame](Tiler& tiler) { tiler.centerIfShown(id, frame); });
    later(watchEnds, [id](Tiler& tiler) { tiler.dialogsAwaitingScreen.erase(id); });
}

void Tiler::centerIfShown(uint32_t id, CGRect firstRead) {
    auto managed = window(id);
    if (!managed || centeredDialogs.contains(id) || !isDialogShowing(id, managed->app()->pid, firstRead))
        return;
    centeredDialogs.insert(id);
    dialogsAwaitingScreen.erase(id);
    // Centred from where it is now: it may have moved or grown since it was read.
    std::shared_ptr<AppHandle> app = managed->app();
    app->queue.async([weak = weak_from_this(), app, element = managed->handle->element] {
        auto read = ax::frame(element);
        if (!read) return;
        DispatchQueue::main().async([weak, app, element, frame = *read] {
            if (auto tiler = weak.lock()) tiler->center(element, frame, app);
        });
    });
}

}  // namespace corvalen
