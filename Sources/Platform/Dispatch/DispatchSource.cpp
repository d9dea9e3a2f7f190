/*
 * Runs a timer's handler on its queue. schedule starts a new generation and records the first fire
 * and the interval; the first fire is armed by schedule or resume, whichever comes second. Each
 * fire runs the handler and re-arms a repeating timer at the next step of the schedule after now.
 * Every armed fire carries a Fire guard, which executors can consult to find fires voided by a
 * reschedule, a cancel or the timer being dropped. Copies of the timer share one State.
 */
#include "Platform/Dispatch/DispatchSource.h"

#include <mutex>
#include <optional>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Executor.h"

namespace corvalen {

struct DispatchSourceTimer::State {
    explicit State(std::shared_ptr<DispatchTarget> target) : queue(std::move(target)) {}
    // A dropped timer's pending fire is void; let executors know to look.
    ~State() { Cancellable::noteCancellation(); }

    const std::shared_ptr<DispatchTarget> queue;
    // Guards every field except queue, which never changes.
    mutable std::mutex mutex;
    std::function<void()> handler;
    std::optional<int64_t> nextFire;  // the scheduled time of the coming fire
    int64_t interval = 0;             // 0: fires once
    uint64_t generation = 0;          // a new schedule or a cancel voids the fires of the old one
    // Set once and never cleared.
    bool resumed = false;
    bool cancelled = false;
};

namespace {

using State = DispatchSourceTimer::State;

// One pending fire of one schedule: void once the timer is dropped, cancelled or rescheduled.
class Fire final : public Cancellable {
public:
    // Holds the timer weakly, so a pending fire never keeps a dropped timer alive.
    Fire(const std::shared_ptr<State>& source, uint64_t round) : timer(source), generation(round) {}

    bool isCancelled() const override {
        auto held = timer.lock();
        if (!held) return true;
        std::lock_guard lock(held->mutex);
        return held->cancelled || held->generation != generation;
    }

private:
    std::weak_ptr<State> timer;
    uint64_t generation;
};

void fire(const std::weak_ptr<State>& weak, uint64_t generation);

void arm(const std::shared_ptr<State>& timer, uint64_t generation, int64_t at, bool repeating) {
    // The block also captures only a weak pointer; dropping the last handle runs ~State, which
    // notes the cancellation for the executors.
    Work work{.block = [weak = std::weak_ptr(timer), generation] { fire(weak, generation); },
              .guard = std::make_shared<Fire>(timer, generation),
              .repeating = repeating};
    Executor::current().submit(timer->queue, std::move(work), at);
}

void fire(const std::weak_ptr<State>& weak, uint64_t generation) {
    auto timer = weak.lock();
    // The timer was dropped before this fire ran.
    if (!timer) return;
    std::function<void()> handler;
    std::optional<int64_t> next;
    {
        std::lock_guard lock(timer->mutex);
        // An empty nextFire means a one-shot timer has already fired.
        if (timer->cancelled || timer->generation != generation || !timer->nextFire) return;
        handler = timer->handler;
        if (timer->interval > 0)
            next = nextFireAfter(*timer->nextFire, timer->interval, Executor::current().uptimeNanoseconds());
        timer->nextFire = next;
    }
    // The handler runs on a copy taken outside the lock, so it may call schedule or cancel without
    // deadlocking.
    if (handler) handler();
    // Re-armed with this fire's generation; if the handler rescheduled, that generation is stale
    // and the new fire is voided by its guard.
    if (next) arm(timer, generation, *next, true);
}

}  // namespace

DispatchSourceTimer DispatchSource::makeTimerSource(const DispatchQueue& queue) {
    return DispatchSourceTimer(std::make_shared<DispatchSourceTimer::State>(queue.target()));
}

void DispatchSourceTimer::schedule(DispatchTime deadline, DispatchTimeInterval repeating,
                                   DispatchTimeInterval) const {
    uint64_t generation = 0;
    bool armed = false;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled) return;
        generation = ++state->generation;
        state->nextFire = deadline.uptimeNanoseconds;
        // Both never and an interval of 0 make the timer fire once.
        state->interval = repeating.isNever() ? 0 : std::max<int64_t>(repeating.inNanoseconds(), 0);
        // Before resume the schedule is only recorded, and resume arms it later.
        armed = state->resumed;
    }
    // Fires of the old generation are now void.
    Cancellable::noteCancellation();
    if (armed) arm(state, generation, deadline.uptimeNanoseconds, state->interval > 0);
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler) const {
    std::lock_guard lock(state->mutex);
    if (!state->cancelled) state->handler = std::move(handler);
}

void DispatchSourceTimer::resume() const {
    uint64_t generation = 0;
    int64_t at = 0;
    bool repeating = false;
    {
        std::lock_guard lock(state->mutex);
        // A second resume, or a resume after cancel, does nothing.
        if (state->resumed || state->cancelled) return;
        state->resumed = true;
        // Resumed without a schedule: nothing is armed now, and the next schedule arms because
        // resumed is already true.
        if (!state->nextFire) return;
        generation = state->generation;
        at = *state->nextFire;
        repeating = state->interval > 0;
    }
    arm(state, generation, at, repeating);
}

void DispatchSourceTimer::cancel() const {
    std::function<void()> released;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled) return;
        state->cancelled = true;
        // The handler is moved out and destroyed when this method returns, after the lock has been
        // released.
        released.swap(state->handler);
    }
    // Lets executors drop the fires this cancel voided.
    Cancellable::noteCancellation();
}

bool DispatchSourceTimer::isCancelled() const {
    std::lock_guard lock(state->mutex);
    return state->cancelled;
}

}  // namespace corvalen
