#include "CorvalenWM/Tiler.h"

#include "CorvalenWM/AX.h"
#include "Platform/Clock.h"

namespace corvalen {

namespace {

// The window's own move and resize notices this soon after a live move are its echoes.
constexpr double liveSettle = 0.5;

}  // namespace

// One write in flight per window, on the queue the animator writes it on; frames that
// come meanwhile collapse into the newest, so a slow application never works through a
// backlog of stale frames and the rate follows how fast it answers.
void Tiler::moveLive(uint32_t id, CGRect frame) {
    auto managed = window(id);
    if (!managed) return;
    settlingUntil[id] = CACurrentMediaTime() + liveSettle;
    managed->frame = frame;
    if (liveMoving.contains(id)) {
        liveTargets[id] = frame;
        return;
    }
    liveMoving.insert(id);
    WindowHandle::queueFor(id).async(
        [weak = weak_from_this(), element = managed->handle->element, id, frame, run = tilingRun] {
            if (run.goesOn()) ax::place(element, frame, false);
            DispatchQueue::main().async([weak, id] {
                auto tiler = weak.lock();
                if (!tiler) return;
                tiler->liveMoving.erase(id);
                auto waiting = tiler->liveTargets.extract(id);
                if (waiting) tiler->moveLive(id, waiting.mapped());
            });
        });
}

}  // namespace corvalen
