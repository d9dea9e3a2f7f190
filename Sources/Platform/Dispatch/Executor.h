#pragma once

// The engine behind every dispatch call, run loop, timer and clock read.
//
// Two executors implement it, and one of them is installed at a time:
//
// - RealExecutor (the application): threads for serial and global queues, the
//   thread that made it is the main thread and runs the main run loop, and the
//   media clock is the steady clock.
//
// - VirtualExecutor (tests): everything runs on the calling thread, in a fixed
//   order, against a virtual media clock. Every queue is a lane with a time of its
//   own, as a thread would have:
//     * a task starts at the later of its deadline and the moment its lane is free;
//     * CACurrentMediaTime() inside a task reads that lane's time;
//     * a blocking call inside a task (spendTime, Thread::sleep, an Accessibility call
//       to a slow application) adds its cost to that lane's time only, so a hung
//       application delays its own queue and never the main queue;
//     * work a task hands to another queue is stamped with the lane's time, and never
//       starts before it.
//   Ties run in submission order, so a run is reproducible to the step. The test
//   stands for the main thread between tasks; see Controls/DeterministicDispatch.h.
//
// Application code does not include this header; it uses the dispatch classes.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Dispatch/DispatchTime.h"

namespace corvalen {

// Something whose pending work may be called off: a work item, a timer.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual bool isCancelled() const = 0;

    // Counts every cancellation in the process, so that an executor can tell cheaply
    // whether work it holds may have been called off since it last looked.
    static void noteCancellation();
    static uint64_t cancellations();
};

struct GroupState;
void leaveGroup(GroupState& group);

// One unit of work handed to an executor.
struct Work {
    std::function<void()> block = nullptr;
    std::shared_ptr<const Cancellable> guard = nullptr;  // the work is skipped once this is cancelled
    std::shared_ptr<GroupState> group = nullptr;         // left once the work ran or was skipped
    bool repeating = false;                              // a timer's next fire: keeps no executor from idling

    bool isCancelled() const { return guard && guard->isCancelled(); }
    void run();
    // Drops the work without running it, as a cancelled work item is dropped.
    void skip();
};

// Where work runs: a dispatch queue or a run loop (the main queue feeds the main run
// loop). Each executor binds state of its own to a target on first use, so a queue
// kept in a static cache stays usable after a test installs a fresh executor.
class DispatchTarget {
public:
    enum class Kind { serial, concurrent, runLoop };

    DispatchTarget(Kind targetKind, std::string targetLabel, DispatchQoS quality)
        : kind(targetKind), label(std::move(targetLabel)), qos(quality) {}

    static const std::shared_ptr<DispatchTarget>& main();
    static const std::shared_ptr<DispatchTarget>& global(DispatchQoS qos);

    template <class State, class Make>
    std::shared_ptr<State> state(uint64_t executor, Make make) {
        std::lock_guard lock(mutex);
        if (boundTo != executor) {
            bound = make();
            boundTo = executor;
        }
        return std::static_pointer_cast<State>(bound);
    }

    // The state an executor bound, or none when it never used this target.
    template <class State>
    std::shared_ptr<State> stateIfBound(uint64_t executor) {
        std::lock_guard lock(mutex);
        return boundTo == executor ? std::static_pointer_cast<State>(bound) : nullptr;
    }

    const Kind kind;
    const std::string label;
    const DispatchQoS qos;

private:
    std::mutex mutex;
    uint64_t boundTo = 0;
    std::shared_ptr<void> bound;
};

struct SemaphoreState {
    explicit SemaphoreState(int64_t initial) : value(initial), signalTimes(initial > 0 ? initial : 0, 0) {}

    std::mutex mutex;
    std::condition_variable changed;
    int64_t value;
    std::deque<int64_t> signalTimes;  // deterministic executor: when each unit was signalled
};

class Executor {
public:
    Executor();
    virtual ~Executor() = default;
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // The installed executor; when none was installed, a real one made on first use,
    // whose main thread is the thread that asked first.
    static Executor& current();

    uint64_t id() const { return identity; }

    // Clocks. The media clock in nanoseconds; dates in seconds since 1970.
    virtual int64_t uptimeNanoseconds() = 0;
    virtual double date() = 0;
    virtual void spend(int64_t nanoseconds) = 0;

    // Work. A deadline earlier than the calling code's time means "now".
    virtual void submit(const std::shared_ptr<DispatchTarget>& target, Work work,
                        std::optional<int64_t> deadline) = 0;
    virtual void sync(const std::shared_ptr<DispatchTarget>& target, const std::function<void()>& block) = 0;
    virtual bool isCurrent(const DispatchTarget& target) = 0;
    virtual bool isMainThread() = 0;
    // The label of the queue running the caller: the main queue's on the main thread
    // outside any queue, empty on a thread of its own.
    virtual std::string currentQueueLabel() = 0;

    virtual DispatchTimeoutResult wait(SemaphoreState& semaphore, std::optional<int64_t> deadline) = 0;
    virtual void signal(SemaphoreState& semaphore) = 0;

    // Run loops and the threads that own them.
    virtual std::shared_ptr<DispatchTarget> currentRunLoop() = 0;
    virtual void run(const std::shared_ptr<DispatchTarget>& loop, std::optional<int64_t> deadline) = 0;
    virtual void stop(const std::shared_ptr<DispatchTarget>& loop) = 0;
    virtual void startThread(const std::shared_ptr<DispatchTarget>& loop, std::function<void()> body,
                             const std::string& name) = 0;

    // Stops all work: nothing runs after this returns. Called while still installed,
    // because work that is finishing may still ask for the current executor.
    virtual void shutDown() = 0;

private:
    uint64_t identity;
};

// Installs an executor for the life of the scope, then shuts it down and brings back
// the one installed before.
class ExecutorScope {
public:
    explicit ExecutorScope(std::unique_ptr<Executor> executor);
    ~ExecutorScope();
    ExecutorScope(const ExecutorScope&) = delete;
    ExecutorScope& operator=(const ExecutorScope&) = delete;

    Executor& executor() const { return *installed; }

private:
    std::unique_ptr<Executor> installed;
    Executor* previous;
};

// The calling code is busy for this long, as in a blocking call: under the
// deterministic executor the calling lane's time moves on (and no other lane's);
// under the real executor the thread sleeps. The simulated desktop calls this for
// the cost of every Accessibility call to a slow or hung application.
void spendTime(double seconds);

// Misuse that would hang a real process (waiting on work that can never run):
// reported and ended at once rather than left to hang a test run.
[[noreturn]] void dispatchFatal(std::string_view message);

}  // namespace corvalen
