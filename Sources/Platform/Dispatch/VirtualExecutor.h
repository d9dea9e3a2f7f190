#pragma once

// The deterministic executor: every queue, run loop and thread is a lane with a time
// of its own, and all work runs on the calling thread in order of start time (the
// later of a task's deadline and the moment its lane is free), ties in submission
// order. See Executor.h for the lane model; tests drive it through
// Controls/DeterministicDispatch.h.
//
// The test code itself stands for the main thread between tasks: what it submits is
// stamped with the driver's time now(), time it spends moves now() on and keeps the
// main lane busy, and a wait or sync it makes blocks the main lane.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Dispatch/Executor.h"

namespace corvalen {

class VirtualExecutor final : public Executor {
public:
    // The media clock starts well above 0, because several callers treat an absent
    // time as 0 and compare it with now.
    static constexpr double startTime = 10'000;
    // 2024-01-01 00:00:00 UTC.
    static constexpr double startDate = 1'704'067'200;
    // How far runUntilIdle looks ahead by default, in seconds.
    static constexpr double defaultHorizon = 3'600;

    VirtualExecutor();
    ~VirtualExecutor() override;

    // Runs every task that starts within the next `seconds`, then sets now() to that time.
    void advance(double seconds);
    // Runs work, moving the clock along, until no work remains but repeating timers.
    // False when work still remains `horizon` seconds ahead (a poll that never ends).
    bool runUntilIdle(double horizon = defaultHorizon);
    // The driver's media time.
    double now() const;
    // Makes the date of this moment `date`; later dates follow the media clock.
    void setDate(double date);
    // Tasks waiting to run, timers' fires included, called-off ones not.
    std::size_t pendingCount();
    // The time at which the target's lane is next free; now() when it never ran.
    double freeAt(DispatchTarget& target);

    int64_t uptimeNanoseconds() override;
    double date() override;
    void spend(int64_t nanoseconds) override;
    void submit(const std::shared_ptr<DispatchTarget>& target, Work work,
                std::optional<int64_t> deadline) override;
    void sync(const std::shared_ptr<DispatchTarget>& target, const std::function<void()>& block) override;
    bool isCurrent(const DispatchTarget& target) override;
    bool isMainThread() override;
    std::string currentQueueLabel() override;
    DispatchTimeoutResult wait(SemaphoreState& semaphore, std::optional<int64_t> deadline) override;
    void signal(SemaphoreState& semaphore) override;
    std::shared_ptr<DispatchTarget> currentRunLoop() override;
    void run(const std::shared_ptr<DispatchTarget>& loop, std::optional<int64_t> deadline) override;
    void stop(const std::shared_ptr<DispatchTarget>& loop) override;
    void startThread(const std::shared_ptr<DispatchTarget>& loop, std::function<void()> body,
                     const std::string& name) override;
    void shutDown() override;

private:
    struct Lane;
    struct Task;
    struct Entry;
    struct Frame;
    class DriverFrame;

    // Heaps keep their earliest element in front, so they are ordered by "runs later".
    static bool laterTask(const Task& a, const Task& b);
    static bool laterEntry(const Entry& a, const Entry& b);

    std::shared_ptr<Lane> laneFor(const std::shared_ptr<DispatchTarget>& target);
    std::shared_ptr<Lane> mainLane();
    int64_t currentTime() const;
    void catchUp(int64_t time);
    void schedule(const std::shared_ptr<Lane>& lane);
    bool step(int64_t limit);
    void execute(const std::shared_ptr<Lane>& lane, int64_t start, Work& work);
    bool blockUntil(const std::function<bool()>& done, std::optional<int64_t> deadline);
    std::size_t liveOneShots();
    void dropCancelled();
    std::vector<std::shared_ptr<Lane>> lanesWithWork() const;
    void requireDriver(const char* operation) const;

    std::vector<Entry> ready;  // a heap: the next start of every lane with work
    std::vector<Frame> stack;  // the tasks running now, innermost last
    std::vector<std::shared_ptr<DispatchTarget>> threadLoops;
    int64_t clock;
    int64_t lastStart;
    double dateOrigin;
    uint64_t sequence = 0;
    std::size_t oneShots = 0;
    uint64_t cancellationsSeen = 0;
};

}  // namespace corvalen
