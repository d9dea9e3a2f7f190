/*
 * Timers share one State across copies, holding the interval in nanoseconds and the next fire date
 * on the uptime clock. RunLoop::add() records the loop and arms a task for that date. fire() runs
 * the block outside the lock. A repeating timer's next date comes from nextFireAfter and it is
 * re-armed; a one-shot timer invalidates itself. invalidate() makes the State, the guard of armed
 * work, read as cancelled.
 */
#include "Platform/Dispatch/Timer.h"

#include <mutex>
#include <optional>

#include "Platform/Dispatch/Executor.h"
#include "Platform/Dispatch/RunLoop.h"

namespace corvalen {

// Each armed fire task is guarded by this State, so an invalidated timer's pending fire can be
// dropped.
struct Timer::State final : Cancellable {
    State(int64_t every, bool again, std::function<void(const Timer&)> work, int64_t firstFire)
        : interval(every), repeats(again), block(std::move(work)), fireDate(firstFire) {}

    bool isCancelled() const override {
        std::lock_guard lock(mutex);
        return !valid;
    }

    const int64_t interval;
    const bool repeats;
    mutable std::mutex mutex;
    std::function<void(const Timer&)> block;
    int64_t fireDate;
    double tolerance = 0;
    bool valid = true;
    // Set by the first add(), which keeps a timer on a single loop.
    bool scheduled = false;
    std::shared_ptr<DispatchTarget> loop;
};

namespace {

// The floor for an interval, in nanoseconds.
constexpr int64_t shortestInterval = 100'000;  // 0.1 ms

}  // namespace

void Timer::arm(const std::shared_ptr<State>& timer, int64_t at) {
    // Under VirtualExecutor, work marked repeating is not counted as a one-shot. runUntilIdle
    // therefore does not wait for repeating timers.
    Work work{.block = [timer] { fire(timer); }, .guard = timer, .repeating = timer->repeats};
    Executor::current().submit(timer->loop, std::move(work), at);
}

void Timer::fire(const std::shared_ptr<State>& timer) {
    std::function<void(const Timer&)> block;
    std::optional<int64_t> next;
    {
        std::lock_guard lock(timer->mutex);
        if (!timer->valid) return;
        block = timer->block;
        if (timer->repeats) {
            // The next date is taken from the uptime before the block runs, so time the block
            // spends does not feed into it.
            next = nextFireAfter(timer->fireDate, timer->interval, Executor::current().uptimeNanoseconds());
            timer->fireDate = *next;
        }
    }
    // The handle shares the State, so the block can invalidate the timer it was given.
    Timer handle(timer);
    if (block) block(handle);
    // Re-arming happens even if the block invalidated the timer. That fire returns at the valid
    // check or is dropped as cancelled.
    if (next)
        arm(timer, *next);
    else
        handle.invalidate();
}

Timer::Timer(double interval, bool repeats, std::function<void(const Timer&)> block) {
    // Example: 0 s gives 0 ns, raised to 100'000 ns (0.1 ms); 2.5 s gives 2.5e9 ns.
    int64_t step = std::max(nanosecondsFromSeconds(interval), shortestInterval);
    // The first fire date is fixed at construction, not at add(). A later add() arms at this date,
    // which VirtualExecutor::submit raises to the current time if it has passed.
    int64_t fireDate = saturatingAdd(Executor::current().uptimeNanoseconds(), step);
    state = std::make_shared<State>(step, repeats, std::move(block), fireDate);
}

Timer Timer::scheduledTimer(double interval, bool repeats, std::function<void(const Timer&)> block) {
    Timer timer(interval, repeats, std::move(block));
    RunLoop::current().add(timer, RunLoopMode::default_);
    return timer;
}

double Timer::timeInterval() const { return static_cast<double>(state->interval) / 1e9; }

double Timer::tolerance() const {
    std::lock_guard lock(state->mutex);
    return state->tolerance;
}

void Timer::setTolerance(double seconds) const {
    std::lock_guard lock(state->mutex);
    // Negative values become 0. The value is only stored and read back; fire() does not use it.
    state->tolerance = seconds > 0 ? seconds : 0;
}

void Timer::invalidate() const {
    std::function<void(const Timer&)> released;
    {
        std::lock_guard lock(state->mutex);
        if (!state->valid) return;
        state->valid = false;
        released.swap(state->block);
    }
    Cancellable::noteCancellation();
}

bool Timer::isValid() const {
    std::lock_guard lock(state->mutex);
    return state->valid;
}

void RunLoop::add(const Timer& timer, RunLoopMode) const {
    int64_t at = 0;
    {
        std::lock_guard lock(timer.state->mutex);
        // A second add(), or one after invalidate(), is ignored. The mode is not used.
        if (!timer.state->valid || timer.state->scheduled) return;
        timer.state->scheduled = true;
        timer.state->loop = core;
        at = timer.state->fireDate;
    }
    Timer::arm(timer.state, at);
}

}  // namespace corvalen
