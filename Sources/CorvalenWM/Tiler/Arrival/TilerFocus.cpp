#include "CorvalenWM/Tiler.h"

#include <cmath>

#include "CorvalenWM/AX.h"
#include "CorvalenWM/Focus.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch/DispatchPrecondition.h"

namespace corvalen {

namespace {

// Two frames within this of each other in every component count as the same.
constexpr CGFloat frameTolerance = 2.0;

}  // namespace

NSColor Tiler::ringColor(uint32_t id) const {
    return ringHolds(id) ? NSColor::systemGreen() : NSColor::controlAccentColor();
}

bool Tiler::ringHolds(uint32_t id) const { return resizingWindow == id; }

void Tiler::activate(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto managed = window(id);
    if (!managed) return;
    setFocusedID(id);
    if (auto where = place(id)) lastFocused[where->space] = id;
    endSpotlight(id);
    lastActivation = CACurrentMediaTime();
    bool focused = WindowFocus::focus(managed->app()->pid, id);
    // The window server's focus can be refused; the application is then brought
    // forward through Accessibility instead.
    managed->app()->queue.async(
        [element = managed->handle->element, application = managed->app()->element, focused] {
            AXUIElementPerformAction(element, "AXRaise");
            AXUIElementSetAttributeValue(element, "AXMain", CFTypeRef(true));
            if (!focused) AXUIElementSetAttributeValue(application, "AXFrontmost", CFTypeRef(true));
        });
}

void Tiler::showRing(uint32_t id) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto managed = window(id);
    if (!managed || managed->hidden) return;
    // While relayout still moves the window the ring goes where the window is going;
    // settled() corrects it once the move ends.
    bool settling = isSettling(id, CACurrentMediaTime());
    CGRect drawn = settling ? managed->targetOrFrame() : managed->frame;
    ringWindow = id;
    ring->flash(drawn, displays, ringColor(id), ringHolds(id));
    if (settling) return;
    managed->app()->queue.async([weak = weak_from_this(), element = managed->handle->element, id, drawn] {
        auto frame = ax::frame(element);
        if (!frame) return;
        DispatchQueue::main().async([weak, id, drawn, read = *frame] {
            auto tiler = weak.lock();
            if (!tiler || tiler->ringWindow != id || !tiler->ring->shownOn() ||
                isClose(read, drawn, frameTolerance))
                return;
            if (auto moved = tiler->window(id)) moved->frame = read;
            tiler->ring->flash(read, tiler->displays, tiler->ringColor(id), tiler->ringHolds(id));
        });
    });
}

void Tiler::settled(uint32_t id, std::optional<CGRect> frame) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    auto managed = window(id);
    if (!managed) return;
    if (!frame) {
        scheduleScan(managed->app(), {0.03});
        // A scan never puts a tiled window back: one whose application stopped answering
        // as it was moved is looked at again, at the pace of its answers, lest it stay
        // where the move left it while the tiler believes it in its tile.
        if (!managed->hidden && managed->target) reassert(id);
        return;
    }
    if (managed->hidden) return;
    // A floating window has no target: the ring went to the frame it was sent to.
    const CGRect sentTo = managed->targetOrFrame();
    managed->frame = *frame;
    managed->settledSize = frame->size;
    const std::optional<CGRect>& target = managed->target;
    if (ringWindow == id && ring->shownOn() && !isClose(*frame, sentTo, frameTolerance))
        ring->flash(*frame, displays, ringColor(id), ringHolds(id));
    bool shortOfSize = target && (std::abs(frame->width() - target->width()) > frameTolerance ||
                                  std::abs(frame->height() - target->height()) > frameTolerance);
    if (managed->resizable && shortOfSize) learnLimits(id, *target);
    // A placing whose writes went unanswered to its last try (its application stopped
    // answering) may leave the window with its size beside its tile: it is looked at again
    // as a window that moved on its own, lest it stay there while the tiler believes it in.
    // The reveal that ends tiling leaves the targets as they were and its windows elsewhere.
    if (tilingRun.goesOn() && target && tookSizeButNotPlace(*target, *frame) && !heldByUser(id)) reassert(id);
}

void Tiler::scanAll(const std::vector<double>& delays) {
    dispatchPrecondition(DispatchPredicate::onQueue(DispatchQueue::main()));
    if (!enabled) return;
    for (const auto& [pid, app] : apps) scheduleScan(app, delays);
}

}  // namespace corvalen
