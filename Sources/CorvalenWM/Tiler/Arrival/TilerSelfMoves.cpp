#include "CorvalenWM/Tiler.h"

#include <cmath>
#include <utility>

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

// A tiled window that changes its frame without the tiler asking is put back into its
// tile, teaches a size limit, or is left where the user put it. An application that
// keeps moving its window wins after the first answer: the tiler answers at most every
// 2 s, except on a display it does not tile, or while the displays settle from a change
// that may have carried the window along, where it looks again once the pause is over.

namespace corvalen {

namespace {

// Mission Control moves windows for as long as it shows, up to this long.
constexpr double overviewSeconds = 180;
// A drop this recent makes the window's changes the user's, settling or not.
constexpr double dropSeconds = 1.5;
// The check runs this long after the last of a row of changes.
constexpr double reassertDelay = 0.25;
// The least time between two answers to one window's own changes.
constexpr double reassertPause = 2.0;
constexpr CGFloat atTargetTolerance = 2.0;
// A change that keeps the centre this close only resized the window.
constexpr CGFloat centreTolerance = 3.0;
// A window this far off the size it settled at has outgrown its learned limits.
constexpr CGFloat outgrownTolerance = 8.0;
// How often a check whose reads went unanswered is made again, at the pace of the
// answers, before the window's change is let stand: half a minute of silence.
constexpr int unansweredChecks = 15;
const std::vector<double> awayRescan{0.15, 0.7};
const std::vector<double> rescanSoon{0.03};

}  // namespace

void Tiler::windowChangedOnItsOwn(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    const double now = CACurrentMediaTime();
    auto managed = window(id);
    if (away.spots.contains(id) && managed) {
        scheduleScan(managed->app(), awayRescan);
        return;
    }
    // What an application does to its window while Mission Control shows (or as it closes)
    // can't be told from the overview's own moves; it is judged once the overview is over.
    if (auto since = overview->since(); since && now - *since < overviewSeconds) {
        if (managed) changedUnderOverview.insert(id);
        return;
    }
    if (offDisplay.contains(id) && managed) {
        managed->app()->queue.async([weak = weak_from_this(), element = managed->handle->element, id] {
            auto origin = ax::position(element);
            auto extent = ax::size(element);
            if (!origin || !extent) return;
            DispatchQueue::main().async([weak, id, frame = CGRect{*origin, *extent}] {
                auto tiler = weak.lock();
                if (!tiler || tiler->isOnUnmanagedDisplay(frame)) return;
                // Back on a tiled display: the next scan tiles it again.
                tiler->offDisplay.erase(id);
                if (auto back = tiler->window(id)) {
                    back->frame = frame;
                    tiler->scheduleScan(back->app(), rescanSoon);
                }
            });
        });
        return;
    }
    // A window grabbed while it still glides into its tile is the user's: taking its
    // changes for echoes of the glide would lose the drop, and leave the window wherever
    // it was let go of, off the tile the tiler believes it in.
    if (followsOwnMove(id, now) && !grabbedByUser(id)) {
        if (droppedUnheard(id, now)) readDrop(id, lastRelease->up);
        return;
    }
    if (!managed || managed->hidden || !managed->target) return;
    if (leftButtonDown()) {
        // Only a press we heard ends in a release we hear, which reads the drop, or looks
        // again at a window it did not drop. One on our own window, or kept by the tap for an
        // arrangement drag, is waited out: the change is looked at again until the button
        // is up, lest the window stay beside its tile for good.
        if (mouseDown)
            draggedByUser.insert(id);
        else
            pendingReassert[id].schedule(reassertDelay,
                                         weakly([id](Tiler& tiler) { tiler.windowChangedOnItsOwn(id); }));
        return;
    }
    pendingReassert[id].schedule(reassertDelay, weakly([id](Tiler& tiler) { tiler.reassert(id); }));
}

void Tiler::reassert(uint32_t id, int unanswered) {
    pendingReassert.erase(id);
    auto managed = window(id);
    if (!managed || managed->hidden) return;
    managed->app()->queue.async(
        [weak = weak_from_this(), element = managed->handle->element, id, unanswered] {
            std::optional<CGRect> frame = ax::frame(element);
            bool fullScreen = ax::boolean(element, "AXFullScreen");
            DispatchQueue::main().async([weak, id, frame, fullScreen, unanswered] {
                if (auto tiler = weak.lock()) tiler->judgeOwnChange(id, frame, fullScreen, unanswered);
            });
        });
}

void Tiler::judgeOwnChange(uint32_t id, std::optional<CGRect> frame, bool fullScreen, int unanswered) {
    auto managed = window(id);
    if (fullScreen && managed) {
        scheduleScan(managed->app(), rescanSoon);
        return;
    }
    const double now = CACurrentMediaTime();
    // The tiler moved the window since the change: the frame read is one on its way to
    // the new tile, and tells nothing of the application.
    if (!managed || !managed->target || managed->hidden || followsOwnMove(id, now)) return;
    if (!frame) {
        // An application that stops answering right after moving its window would
        // otherwise leave it off its tile for good, while the tiler believes it there.
        if (unanswered < unansweredChecks)
            pendingReassert[id].schedule(reassertPause, weakly([id, unanswered](Tiler& tiler) {
                                             tiler.reassert(id, unanswered + 1);
                                         }));
        return;
    }
    const CGRect target = *managed->target;
    if (isClose(*frame, target, atTargetTolerance)) return;
    const bool unmanaged = isOnUnmanagedDisplay(*frame);
    if (unmanaged && movedThereByYou(id)) {
        leaveAlone(id);
        return;
    }
    const double wait = entryOf(lastReassert, id).value_or(0) + reassertPause - now;
    if (wait > 0) {
        // Its application wins, unless the window went where the tiler does not tile or its
        // display carried it off its tile: those are looked at again once the pause is over.
        if (unmanaged || now <= displaysSettleUntil)
            later(wait, [id](Tiler& tiler) { tiler.windowChangedOnItsOwn(id); });
        return;
    }
    lastReassert[id] = now;
    if (unmanaged) {
        tilerLog().log(
            "window %u (%{public}s) moved itself onto a display CorvalenWM doesn't tile; putting it back", id,
            managed->app()->bundleID.value_or("?"));
    } else if (std::abs(frame->midX() - target.midX()) <= centreTolerance &&
               std::abs(frame->midY() - target.midY()) <= centreTolerance) {
        // Resized in place: the application's size says what the window can take.
        if (managed->resizable) learnLimits(id, target);
        return;
    } else if (managed->resizable && limits.contains(id) && managed->settledSize &&
               (std::abs(frame->width() - managed->settledSize->width) > outgrownTolerance ||
                std::abs(frame->height() - managed->settledSize->height) > outgrownTolerance)) {
        limits[id] = SizeLimits{std::nullopt, frame->width(), std::nullopt, frame->height()};
    }
    managed->frame = *frame;
    managed->target.reset();
    relayout(true);
}

bool Tiler::followsOwnMove(uint32_t id, double now) const {
    return isSettling(id, now) && !(now - entryOf(droppedAt, id).value_or(0) < dropSeconds);
}

void Tiler::recheckChangesUnderOverview() {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    for (uint32_t id : std::exchange(changedUnderOverview, {})) windowChangedOnItsOwn(id);
}

bool Tiler::movedThereByYou(uint32_t id) const {
    auto managed = window(id);
    if (!managed) return false;
    const bool dragged =
        draggedByUser.contains(id) || CACurrentMediaTime() - entryOf(droppedAt, id).value_or(0) < dropSeconds;
    auto front = NSWorkspace::shared().frontmostApplication();
    const bool appInFront = front && front->processIdentifier() == managed->app()->pid;
    return OffDisplayMove::decide(dragged, inputAge(), appInFront) == OffDisplayMove::leaveThere;
}

void Tiler::leaveAlone(uint32_t id) {
    auto managed = window(id);
    if (!managed || !place(id)) return;
    offDisplay.insert(id);
    removeFromLayouts(id);
    managed->target.reset();
    relayout(true);
    persist();
    tilerLog().log("window %u was moved onto an unmanaged display by hand; leaving it there", id);
}

}  // namespace corvalen
