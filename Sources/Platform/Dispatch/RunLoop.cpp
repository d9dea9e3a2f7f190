/*
 * Runs a callback on a run loop's lane when its source is signalled, folding any number of signals
 * into one perform. A source's shared State holds the callback, its loop, its modes and a
 * signalled flag under one mutex. signal() or add() submits a perform task through the current
 * executor, with the State as the task's guard. invalidate() and the last remove() detach the
 * State, which makes queued performs read as cancelled. run() and stop() only forward to the
 * executor.
 */
#include "Platform/Dispatch/RunLoop.h"

#include <mutex>
#include <set>

#include "Platform/Clock.h"
#include "Platform/Dispatch/Executor.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

// Each queued perform task is guarded by this State. It reads as cancelled once the source is
// invalidated or has left its loop, so the executor can drop that work unrun.
struct RunLoopSource::State final : Cancellable {
    explicit State(std::function<void()> work) : perform(std::move(work)) {}

    bool isCancelled() const override {
        std::lock_guard lock(mutex);
        return !valid || !loop;
    }

    mutable std::mutex mutex;
    std::function<void()> perform;
    std::shared_ptr<DispatchTarget> loop;
    std::set<RunLoopMode> modes;
    bool signalled = false;
    bool valid = true;
};

namespace {

// Holds only a weak reference, so a queued task does not keep the source alive. The callback is
// copied under the lock and called outside it, so the callback may signal or invalidate its own
// source.
void performSource(const std::weak_ptr<RunLoopSource::State>& weak) {
    auto source = weak.lock();
    if (!source) return;
    std::function<void()> perform;
    {
        std::lock_guard lock(source->mutex);
        // The flag is cleared before the call, so a signal made during perform submits a new
        // request. Example: three signals before this runs give one submit and one perform.
        if (!source->valid || !source->loop || !source->signalled) return;
        source->signalled = false;
        perform = source->perform;
    }
    if (perform) perform();
}

void requestPerform(const std::shared_ptr<RunLoopSource::State>& source,
                    const std::shared_ptr<DispatchTarget>& loop) {
    Work work{.block = [weak = std::weak_ptr(source)] { performSource(weak); }, .guard = source};
    Executor::current().submit(loop, std::move(work), std::nullopt);
}

}  // namespace

RunLoopSource::RunLoopSource(std::function<void()> perform)
    : state(std::make_shared<State>(std::move(perform))) {}

void RunLoopSource::signal() const {
    std::shared_ptr<DispatchTarget> loop;
    {
        std::lock_guard lock(state->mutex);
        // Only the first signal after a perform submits work; later ones return here.
        if (!state->valid || state->signalled) return;
        state->signalled = true;
        loop = state->loop;
    }
    // With no loop yet, the flag stays set and add() submits the request later.
    if (loop) requestPerform(state, loop);
}

void RunLoopSource::invalidate() const {
    std::function<void()> released;
    {
        std::lock_guard lock(state->mutex);
        if (!state->valid) return;
        state->valid = false;
        state->loop.reset();
        state->modes.clear();
        // The swap moves the callback out, so its destructor runs after the mutex is released.
        released.swap(state->perform);
    }
    Cancellable::noteCancellation();
}

bool RunLoopSource::isValid() const {
    std::lock_guard lock(state->mutex);
    return state->valid;
}

RunLoop RunLoop::main() { return RunLoop(DispatchTarget::main()); }

RunLoop RunLoop::current() { return RunLoop(Executor::current().currentRunLoop()); }

void RunLoop::add(const RunLoopSource& source, RunLoopMode mode) const {
    auto& state = source.state;
    bool misplaced = false;
    bool request = false;
    {
        std::lock_guard lock(state->mutex);
        if (!state->valid) return;
        // Adding the same source to the same loop again only records another mode.
        misplaced = state->loop && state->loop != core;
        if (!misplaced) {
            // A request is made only on the first attach with a signal already waiting. If a loop
            // was already set, signal() has already submitted one.
            request = !state->loop && state->signalled;
            state->loop = core;
            state->modes.insert(mode);
        }
    }
    if (misplaced) {
        const Logger log(mainBundleIdentifier(), "dispatch");
        log.fault("a run-loop source was added to a second run loop");
    }
    if (request) requestPerform(state, core);
}

void RunLoop::remove(const RunLoopSource& source, RunLoopMode mode) const {
    auto& state = source.state;
    {
        std::lock_guard lock(state->mutex);
        // Only removing the last mode detaches the source. It stays valid, and a signal left
        // pending is served after a later add().
        if (state->loop != core) return;
        state->modes.erase(mode);
        if (!state->modes.empty()) return;
        state->loop.reset();
    }
    Cancellable::noteCancellation();
}

void RunLoop::run() const { Executor::current().run(core, std::nullopt); }

void RunLoop::run(double untilDate) const {
    Executor& executor = Executor::current();
    // Turns a wall date into an uptime deadline. Example: if date() is 1000.0 and untilDate is
    // 1002.5, the deadline is now plus 2.5e9 ns. A past date clamps to now, and saturatingAdd
    // keeps a far date from overflowing.
    int64_t wait = nanosecondsFromSeconds(untilDate - executor.date());
    executor.run(core, saturatingAdd(executor.uptimeNanoseconds(), std::max<int64_t>(wait, 0)));
}

void RunLoop::stop() const { Executor::current().stop(core); }

}  // namespace corvalen
