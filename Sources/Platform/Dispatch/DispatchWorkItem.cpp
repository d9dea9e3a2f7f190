/*
 * Copies share one State, so a cancel on any copy is seen by every copy. perform checks that flag
 * itself. The Work from work() carries the same state as its guard, so the executor can skip the
 * block once the item is cancelled.
 */
#include "Platform/Dispatch/DispatchWorkItem.h"

#include <atomic>

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

struct DispatchWorkItem::State final : Cancellable {
    explicit State(std::function<void()> work) : block(std::move(work)) {}

    bool isCancelled() const override { return cancelled.load(std::memory_order_acquire); }

    const std::function<void()> block;
    std::atomic<bool> cancelled{false};
};

DispatchWorkItem::DispatchWorkItem(std::function<void()> block)
    : state(std::make_shared<State>(std::move(block))) {}

void DispatchWorkItem::perform() const {
    if (!state->isCancelled() && state->block) state->block();
}

void DispatchWorkItem::cancel() const {
    // exchange returns the old flag, so only the first cancel bumps the process-wide count; a
    // second cancel adds nothing.
    if (!state->cancelled.exchange(true, std::memory_order_acq_rel)) Cancellable::noteCancellation();
}

bool DispatchWorkItem::isCancelled() const { return state->isCancelled(); }

Work DispatchWorkItem::work() const {
    return Work{.block =
                    [state = state] {
                        if (state->block) state->block();
                    },
                .guard = state};
}

}  // namespace corvalen
