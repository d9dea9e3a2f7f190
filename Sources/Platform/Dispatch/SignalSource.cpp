/*
 * Turns signal deliveries into handler runs on a queue, with at most one run waiting at a time.
 * resume() registers the State with signals::watch. signals::notify adds each delivery's count to
 * pending and submits a run only if none is waiting. The run moves pending into data and calls the
 * handler outside the lock. cancel() releases the handler and makes the State, the guard of queued
 * runs, read as cancelled.
 */
#include <mutex>
#include <utility>

#include "Platform/Darwin/SignalState.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSource.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen {

// Each submitted run is guarded by this State, so a cancelled source's queued runs can be dropped.
struct DispatchSourceSignal::State final : Cancellable {
    State(int watched, std::shared_ptr<DispatchTarget> target) : signal(watched), queue(std::move(target)) {}

    bool isCancelled() const override {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    const int signal;
    const std::shared_ptr<DispatchTarget> queue;
    mutable std::mutex mutex;
    std::function<void()> handler;
    unsigned long pending = 0;  // heard, and not yet handed to a run
    unsigned long data = 0;     // what the run now going stands for
    // True from the submission of a run until that run starts. Notifies in between only add to
    // pending.
    bool runWaiting = false;
    bool resumed = false;
    bool cancelled = false;
};

namespace {

void run(const std::shared_ptr<DispatchSourceSignal::State>& source) {
    std::function<void()> handler;
    {
        std::lock_guard lock(source->mutex);
        // Cleared at the start, so a notify that comes while the handler runs submits a further
        // run.
        source->runWaiting = false;
        if (source->cancelled) return;
        // Example: notify(2), then notify(1), before the run gives one submit; data becomes 3 and
        // pending 0.
        source->data = std::exchange(source->pending, 0);
        handler = source->handler;
    }
    if (handler) handler();
}

}  // namespace

DispatchSourceSignal DispatchSource::makeSignalSource(int signal, const DispatchQueue& queue) {
    return DispatchSourceSignal(std::make_shared<DispatchSourceSignal::State>(signal, queue.target()));
}

void DispatchSourceSignal::setEventHandler(std::function<void()> handler) const {
    std::lock_guard lock(state->mutex);
    // After cancel() a new handler is not stored.
    if (!state->cancelled) state->handler = std::move(handler);
}

void DispatchSourceSignal::resume() const {
    {
        std::lock_guard lock(state->mutex);
        // Only the first resume() registers the source; the watch call is made outside the lock.
        if (state->resumed || state->cancelled) return;
        state->resumed = true;
    }
    signals::watch(state, state->signal);
}

void DispatchSourceSignal::cancel() const {
    std::function<void()> released;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled) return;
        state->cancelled = true;
        released.swap(state->handler);
    }
    Cancellable::noteCancellation();
}

bool DispatchSourceSignal::isCancelled() const { return state->isCancelled(); }

unsigned long DispatchSourceSignal::data() const {
    std::lock_guard lock(state->mutex);
    return state->data;
}

void signals::notify(const std::shared_ptr<DispatchSourceSignal::State>& source, unsigned long count) {
    {
        std::lock_guard lock(source->mutex);
        if (source->cancelled) return;
        source->pending += count;
        if (std::exchange(source->runWaiting, true)) return;
    }
    Work work{.block =
                  [weak = std::weak_ptr(source)] {
                      // If the State is already gone, the run does nothing.
                      if (auto alive = weak.lock()) run(alive);
                  },
              .guard = source};
    Executor::current().submit(source->queue, std::move(work), std::nullopt);
}

}  // namespace corvalen
