#include "CorvalenWM/Tiler.h"

#include <cmath>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"

// Some applications move a new window once more after the tiler placed it (to where
// they last left it, or to cascade it). For a little over a second and a half a new
// tile is read every 0.05 s, and a window that went elsewhere on its own and stayed
// there is put back; one that goes back to the very spot it was taken from is left
// there, since it is fighting for it.

namespace corvalen {

namespace {

constexpr double passInterval = 0.05;
constexpr int lastPassThatContinues = 31;
// A window whose centre is this close to its tile's is in its tile.
constexpr CGFloat atTargetTolerance = 3.0;
// Two reads this close apart: the window stopped moving.
constexpr CGFloat stoppedTolerance = 1.0;
// A window this close to where it was put back from went back there.
constexpr CGFloat correctedTolerance = 2.0;
constexpr double placeholderCheckMargin = 0.02;

}  // namespace

void Tiler::confirmPlacement(uint32_t id, int poll, std::optional<CGRect> last,
                             std::optional<CGRect> corrected) {
    later(passInterval, [id, poll, last, corrected](Tiler& tiler) {
        auto managed = tiler.window(id);
        if (!managed || managed->hidden || !managed->target) return;
        managed->app()->queue.async(
            [weak = tiler.weak_from_this(), element = managed->handle->element, id, poll, last, corrected] {
                std::optional<CGRect> frame = ax::frame(element);
                DispatchQueue::main().async([weak, id, poll, frame, last, corrected] {
                    if (auto strong = weak.lock()) strong->judgePlacement(id, poll, frame, last, corrected);
                });
            });
    });
}

void Tiler::judgePlacement(uint32_t id, int poll, std::optional<CGRect> frame, std::optional<CGRect> last,
                           std::optional<CGRect> corrected) {
    auto managed = window(id);
    if (!frame || !managed || !managed->target || managed->hidden) return;
    const CGRect target = *managed->target;
    bool atTarget = std::abs(frame->midX() - target.midX()) <= atTargetTolerance &&
                    std::abs(frame->midY() - target.midY()) <= atTargetTolerance;
    // Still moving, or moved by the animator or the user: look again next pass.
    bool waiting = !last || !isClose(*frame, *last, stoppedTolerance) ||
                   isSettling(id, CACurrentMediaTime()) || draggedByUser.contains(id) || leftButtonDown();
    if (!atTarget && !waiting) {
        if (isOnUnmanagedDisplay(*frame) && !isOnUnmanagedDisplay(target)) {
            if (movedThereByYou(id)) {
                leaveAlone(id);
                return;
            }
            tilerLog().log(
                "window %u (%{public}s) moved itself onto a display CorvalenWM doesn't tile; putting it back",
                id, managed->app()->bundleID.value_or("?"));
        } else if (corrected && isClose(*frame, *corrected, correctedTolerance)) {
            return;
        }
        managed->frame = *frame;
        managed->target.reset();
        arriving.insert(id);
        relayout(true);
        corrected = frame;
    }
    if (poll <= lastPassThatContinues) confirmPlacement(id, poll + 1, frame, corrected);
}

void Tiler::checkPlaceholders(double after) {
    later(after + placeholderCheckMargin, [](Tiler& tiler) { tiler.checkPlaceholders(); });
}

}  // namespace corvalen
